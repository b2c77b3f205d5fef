/*
 * Fills the statistics window's grids from the service's JSON data. Ranking grids take an array of
 * objects and write prices, change and net volumes for each row. Record grids decode signal
 * records through the protocol and write time, name and direction word, plus score, level and
 * advice for long/short signals. Each public filler picks its grid's rules and returns false when
 * the data cannot be used, keeping whatever text it has already written.
 */
#include "stats/Fillers.h"

#include "protocol/SignalWire.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvandel::stats {
namespace {

namespace field = protocol::field;
using protocol::MemberText;
using protocol::SignalKind;
using protocol::SignalRecord;

// Columns of the ranking grids.
constexpr int kOpenColumn = 1;
constexpr int kCloseColumn = 2;
constexpr int kMainColumn = 3;
constexpr int kRetailColumn = 4;
constexpr int kDifferenceColumn = 5;

// Columns of the record grids.
constexpr int kTimeColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kSignalColumn = 2;
constexpr int kScoreColumn = 3;
constexpr int kLevelColumn = 4;
constexpr int kAdviceColumn = 5;

// The text is trimmed and read as an integer; anything else, such as " " or "1.5", counts as 0.
qint32 IntegerPart(const QString& part)
{
    bool ok = false;
    const int value = part.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Writes one ranking record into `row`; false on a faulty record, with what was written kept.
bool FillRankingRow(GridModel& grid, int row, const QJsonValue& element, QLatin1String firstKey)
{
    const QJsonObject record = element.toObject();
    const std::optional<QString> first = MemberText(record, firstKey);
    if (!first)
        return false;
    grid.setText(row, 0, *first);

    const std::optional<QString> prices = MemberText(record, field::openClose);
    if (!prices)
        return false;
    // A value of three characters or fewer leaves the open, close and change columns as they were.
    if (prices->size() > 3) {
        const QStringList parts = prices->split(QLatin1Char(','));
        if (parts.size() < 2)
            return false;
        const qint32 open = IntegerPart(parts[0]);
        const qint32 close = IntegerPart(parts[1]);
        grid.setText(row, kOpenColumn, QString::number(open));
        grid.setText(row, kCloseColumn, QString::number(close));
        grid.setText(row, kChangeColumn, ChangeText(open, close));
    }

    const std::optional<QString> mainCounts = MemberText(record, field::mainCounts);
    if (!mainCounts)
        return false;
    qint64 main = 0;
    // Six characters or more are needed before the counts are read; a shorter value leaves the
    // column unwritten and keeps the difference column unwritten too.
    const bool hasMain = mainCounts->size() > 5;
    if (hasMain) {
        if (!NetVolume(*mainCounts, &main))
            return false;
        grid.setText(row, kMainColumn, QString::number(main));
    }

    const std::optional<QString> retailCounts = MemberText(record, field::retailCounts);
    if (!retailCounts)
        return false;
    if (retailCounts->size() > 5) {
        qint64 retail = 0;
        if (!NetVolume(*retailCounts, &retail))
            return false;
        grid.setText(row, kRetailColumn, QString::number(retail));
        // Without the main-force volume there is nothing to take the difference from.
        if (hasMain)
            grid.setText(row, kDifferenceColumn, QString::number(main - retail));
    }
    return true;
}

bool FillRanking(GridModel& grid, const QJsonValue& data, QLatin1String firstKey)
{
    if (!data.isArray())
        return false;
    const QJsonArray records = data.toArray();
    // An empty array keeps the rows the grid already had.
    if (!records.isEmpty())
        grid.setRows(static_cast<int>(records.size()));
    for (int i = 0; i < records.size(); ++i) {
        if (!FillRankingRow(grid, i, records[i], firstKey))
            return false;
    }
    return true;
}

// How a record grid reacts to an empty array and to a faulty record.
struct RecordRules
{
    SignalKind kind;        // names the direction
    bool emptyArrayShrinks; // an empty array leaves no row
    bool skipFaultyRecords; // a faulty record loses its own row's rest, the next one goes on
    bool longShortColumns;  // score, level and advice
};

// Writes one signal record into `row`; false on a faulty record, with what was written kept.
bool FillRecordRow(GridModel& grid, int row, const SignalRecord& record, const RecordRules& rules)
{
    if (!record.time)
        return false;
    grid.setText(row, kTimeColumn, *record.time);
    if (!record.varietyName)
        return false;
    grid.setText(row, kNameColumn, *record.varietyName);
    if (!record.direction)
        return false;
    // Any direction but "0" counts as bullish, an empty one included.
    const bool bullish = *record.direction != QLatin1String("0");
    grid.setText(row, kSignalColumn, protocol::DirectionWord(rules.kind, bullish));
    if (!rules.longShortColumns)
        return true;

    if (!record.score)
        return false;
    grid.setText(row, kScoreColumn, *record.score);
    if (!record.level)
        return false;
    // Level "0" is the fifteen-minute chart; only there must the score be a number, and only there
    // is an advice written.
    const bool fifteenMinute = *record.level == QLatin1String("0");
    grid.setText(row, kLevelColumn, fifteenMinute ? QStringLiteral("15分钟") : QStringLiteral("日线"));
    if (fifteenMinute) {
        bool ok = false;
        const double value = record.score->trimmed().toDouble(&ok);
        if (!ok)
            return false;
        grid.setText(row, kAdviceColumn, PositionAdvice(value));
    }
    return true;
}

bool FillRecords(GridModel& grid, const QJsonValue& data, const RecordRules& rules)
{
    const std::optional<std::vector<SignalRecord>> records = protocol::DecodeSignalRecords(data);
    if (!records)
        return false;
    const int count = static_cast<int>(records->size());
    // An empty array leaves the old rows in place unless the rules say to shrink to none.
    if (count > 0 || rules.emptyArrayShrinks)
        grid.setRows(count);
    bool complete = true;
    for (int i = 0; i < count; ++i) {
        if (FillRecordRow(grid, i, (*records)[static_cast<std::size_t>(i)], rules))
            continue;
        // Strict grids stop at the first faulty record; skipping grids fill the rest and report
        // the fault at the end.
        if (!rules.skipFaultyRecords)
            return false;
        complete = false;
    }
    return complete;
}

bool FillMergedList(GridModel& grid, const std::vector<SignalRecord>& records)
{
    const int count = static_cast<int>(records.size());
    if (count > 0)
        grid.setRows(count);
    for (int i = 0; i < count; ++i) {
        const SignalRecord& record = records[static_cast<std::size_t>(i)];
        // Merged lists write the record's hint in place of a direction word and stop at the first
        // missing field.
        if (!record.time)
            return false;
        grid.setText(i, kTimeColumn, *record.time);
        if (!record.varietyName)
            return false;
        grid.setText(i, kNameColumn, *record.varietyName);
        if (!record.hint)
            return false;
        grid.setText(i, kSignalColumn, *record.hint);
    }
    return true;
}

// Nearest integer, a value exactly halfway going to the even neighbour.
long RoundHalfEven(double value)
{
    // The caller's rounding mode is saved and put back, so nothing else runs under FE_TONEAREST;
    // nearbyint rounds in the current mode, which is what sends halves to the even neighbour.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    return static_cast<long>(rounded);
}

} // namespace

bool NetVolume(const QString& counts, qint64* out)
{
    const QStringList parts = counts.split(QLatin1Char(','));
    // Fewer than four parts is a fault, and extra parts are ignored. Example: "10,3,2,5" gives 10
    // − 3 − 2 + 5 = 10, summed in 64 bits so four 32-bit values cannot overflow.
    if (parts.size() < 4)
        return false;
    *out =
        qint64{IntegerPart(parts[0])} - IntegerPart(parts[1]) - IntegerPart(parts[2]) + IntegerPart(parts[3]);
    return true;
}

QString ChangeText(qint32 open, qint32 close)
{
    // An open of 0 gives no change, and the column gets empty text.
    if (open == 0)
        return {};
    // Wrapped 32-bit arithmetic, done unsigned so that an overflow is defined.
    const auto difference = static_cast<std::uint32_t>(close) - static_cast<std::uint32_t>(open);
    // Example: open 200 and close 210 give a difference of 10, scaled to 1000, and 1000 / 200
    // prints "5.00"; close 190 gives -1000 and "-5.00".
    const auto scaled = static_cast<qint32>(difference * 100u);
    return QString::asprintf("%.2f", static_cast<double>(scaled) / open);
}

QString PositionAdvice(double score)
{
    const double distance = std::fabs(score - 50.0);
    // The position is the largest share; below 2^63 it and the others convert exactly. Written so
    // that NaN fails the test too.
    constexpr double kFirstShareTooLarge = 0x1p63;
    if (!(distance / 3.0 < kFirstShareTooLarge))
        return {};
    // Example: score 57.5 lies 7.5 from 50, giving 2.5, 1.5 and 0.75, which round to 2, 2 and 1;
    // score 80 gives 10, 6 and 3.
    return QStringLiteral("仓位:%1%,止盈:%2%,止损:-%3%")
        .arg(RoundHalfEven(distance / 3.0))
        .arg(RoundHalfEven(distance / 5.0))
        .arg(RoundHalfEven(distance / 10.0));
}

bool FillDailyRanking(GridModel& grid, const QJsonValue& data)
{
    return FillRanking(grid, data, field::varietyName);
}

bool FillVarietyDays(GridModel& grid, const QJsonValue& data)
{
    return FillRanking(grid, data, field::date);
}

bool FillSignalRecords(GridModel& grid, const QJsonValue& data)
{
    // Long/short records: a fault stops the fill, an empty array keeps the old rows, and score,
    // level and advice are written.
    return FillRecords(grid, data, {SignalKind::LongShort, false, false, true});
}

bool FillTurningPoints(GridModel& grid, const QJsonValue& data)
{
    // Turning points: an empty array empties the grid, and a faulty record is skipped while the
    // rest still fill.
    return FillRecords(grid, data, {SignalKind::TurningPoint, true, true, false});
}

bool FillNeedles(GridModel& grid, const QJsonValue& data)
{
    // Needles and breakouts use the same strict rules, with only the time, name and signal
    // columns.
    return FillRecords(grid, data, {SignalKind::Needle, false, false, false});
}

bool FillBreakouts(GridModel& grid, const QJsonValue& data)
{
    return FillRecords(grid, data, {SignalKind::Breakout, false, false, false});
}

bool FillMergedSignals(GridModel& longGrid, GridModel& shortGrid, const QJsonValue& data)
{
    const std::optional<protocol::MergedRecords> lists = protocol::DecodeMergedRecords(data);
    if (!lists)
        return false;
    // The short grid is filled only after the long one succeeds.
    return FillMergedList(longGrid, lists->longs) && FillMergedList(shortGrid, lists->shorts);
}

} // namespace orvandel::stats
