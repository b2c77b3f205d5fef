#include "stats/Fillers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cfenv>
#include <cmath>
#include <cstdint>

namespace orvandel::stats {
namespace {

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

// The text form of a member: a string's content, a number's decimal form. False when the
// member is missing or is neither.
bool TextOf(const QJsonObject& record, const char* key, QString* out)
{
    const QJsonValue value = record.value(QLatin1String(key));
    if (value.isString()) {
        *out = value.toString();
        return true;
    }
    if (value.isDouble()) {
        const double number = value.toDouble();
        const bool whole = std::trunc(number) == number && std::fabs(number) < 9.007199254740992e15;
        *out = whole ? QString::number(static_cast<qint64>(number)) : QString::number(number, 'g', 17);
        return true;
    }
    return false;
}

qint32 IntegerPart(const QString& part)
{
    bool ok = false;
    const int value = part.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// Writes one ranking record into `row`; false on a faulty record, with what was written kept.
bool FillRankingRow(GridModel& grid, int row, const QJsonValue& element, const char* firstKey)
{
    const QJsonObject record = element.toObject();
    QString first;
    if (!TextOf(record, firstKey, &first))
        return false;
    grid.setCell(row, 0, first);

    QString prices;
    if (!TextOf(record, "p", &prices))
        return false;
    if (prices.size() > 3) {
        const QStringList parts = prices.split(QLatin1Char(','));
        if (parts.size() < 2)
            return false;
        const qint32 open = IntegerPart(parts[0]);
        const qint32 close = IntegerPart(parts[1]);
        grid.setCell(row, kOpenColumn, QString::number(open));
        grid.setCell(row, kCloseColumn, QString::number(close));
        grid.setCell(row, kChangeColumn, ChangeText(open, close));
    }

    QString mainCounts;
    if (!TextOf(record, "z", &mainCounts))
        return false;
    qint64 main = 0;
    const bool hasMain = mainCounts.size() > 5;
    if (hasMain) {
        if (!NetVolume(mainCounts, &main))
            return false;
        grid.setCell(row, kMainColumn, QString::number(main));
    }

    QString retailCounts;
    if (!TextOf(record, "s", &retailCounts))
        return false;
    if (retailCounts.size() > 5) {
        qint64 retail = 0;
        if (!NetVolume(retailCounts, &retail))
            return false;
        grid.setCell(row, kRetailColumn, QString::number(retail));
        // Without the main-force volume there is nothing to take the difference from.
        if (hasMain)
            grid.setCell(row, kDifferenceColumn, QString::number(main - retail));
    }
    return true;
}

bool FillRanking(GridModel& grid, const QJsonValue& data, const char* firstKey)
{
    if (!data.isArray())
        return false;
    const QJsonArray records = data.toArray();
    if (!records.isEmpty())
        grid.setGridRowCount(static_cast<int>(records.size()) + 1);
    for (int i = 0; i < records.size(); ++i) {
        if (!FillRankingRow(grid, i + 1, records[i], firstKey))
            return false;
    }
    return true;
}

// How a record grid reacts to an empty array and to a faulty record.
struct RecordRules
{
    const char* bullishWord;
    const char* bearishWord;
    bool emptyArrayShrinks; // an empty array leaves the header row only
    bool skipFaultyRecords; // a faulty record loses its own row's rest, the next one goes on
    bool longShortColumns;  // score, level and advice
};

// Writes one signal record into `row`; false on a faulty record, with what was written kept.
bool FillRecordRow(GridModel& grid, int row, const QJsonValue& element, const RecordRules& rules)
{
    const QJsonObject record = element.toObject();
    QString time, name, direction;
    if (!TextOf(record, "t", &time))
        return false;
    grid.setCell(row, kTimeColumn, time);
    if (!TextOf(record, "pname", &name))
        return false;
    grid.setCell(row, kNameColumn, name);
    if (!TextOf(record, "dk", &direction))
        return false;
    grid.setCell(row, kSignalColumn,
                 QString::fromUtf8(direction == QLatin1String("0") ? rules.bearishWord : rules.bullishWord));
    if (!rules.longShortColumns)
        return true;

    QString score, level;
    if (!TextOf(record, "score", &score))
        return false;
    grid.setCell(row, kScoreColumn, score);
    if (!TextOf(record, "type", &level))
        return false;
    const bool fifteenMinute = level == QLatin1String("0");
    grid.setCell(row, kLevelColumn, fifteenMinute ? QStringLiteral("15分钟") : QStringLiteral("日线"));
    if (fifteenMinute) {
        bool ok = false;
        const double value = score.trimmed().toDouble(&ok);
        if (!ok)
            return false;
        grid.setCell(row, kAdviceColumn, PositionAdvice(value));
    }
    return true;
}

bool FillRecords(GridModel& grid, const QJsonValue& data, const RecordRules& rules)
{
    if (!data.isArray())
        return false;
    const QJsonArray records = data.toArray();
    if (!records.isEmpty() || rules.emptyArrayShrinks)
        grid.setGridRowCount(static_cast<int>(records.size()) + 1);
    bool complete = true;
    for (int i = 0; i < records.size(); ++i) {
        if (FillRecordRow(grid, i + 1, records[i], rules))
            continue;
        if (!rules.skipFaultyRecords)
            return false;
        complete = false;
    }
    return complete;
}

bool FillMergedList(GridModel& grid, const QJsonArray& records)
{
    if (!records.isEmpty())
        grid.setGridRowCount(static_cast<int>(records.size()) + 1);
    for (int i = 0; i < records.size(); ++i) {
        const QJsonObject record = records[i].toObject();
        QString time, name, hint;
        if (!TextOf(record, "t", &time))
            return false;
        grid.setCell(i + 1, kTimeColumn, time);
        if (!TextOf(record, "pname", &name))
            return false;
        grid.setCell(i + 1, kNameColumn, name);
        if (!TextOf(record, "hint", &hint))
            return false;
        grid.setCell(i + 1, kSignalColumn, hint);
    }
    return true;
}

// Nearest integer, a value exactly halfway going to the even neighbour.
long RoundHalfEven(double value)
{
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
    if (parts.size() < 4)
        return false;
    *out =
        qint64{IntegerPart(parts[0])} - IntegerPart(parts[1]) - IntegerPart(parts[2]) + IntegerPart(parts[3]);
    return true;
}

QString ChangeText(qint32 open, qint32 close)
{
    if (open == 0)
        return {};
    // Wrapped 32-bit arithmetic, done unsigned so that an overflow is defined.
    const auto difference = static_cast<std::uint32_t>(close) - static_cast<std::uint32_t>(open);
    const auto scaled = static_cast<qint32>(difference * 100u);
    return QString::asprintf("%.2f", static_cast<double>(scaled) / open);
}

QString PositionAdvice(double score)
{
    // Also keeps the shares small enough for any whole-number type.
    if (!(score >= kLowestScore && score <= kHighestScore))
        return {};
    const double distance = std::fabs(score - 50.0);
    return QStringLiteral("仓位:%1%,止盈:%2%,止损:-%3%")
        .arg(RoundHalfEven(distance / 3.0))
        .arg(RoundHalfEven(distance / 5.0))
        .arg(RoundHalfEven(distance / 10.0));
}

bool FillDailyRanking(GridModel& grid, const QJsonValue& data)
{
    return FillRanking(grid, data, "pname");
}

bool FillVarietyDays(GridModel& grid, const QJsonValue& data)
{
    return FillRanking(grid, data, "date");
}

bool FillSignalRecords(GridModel& grid, const QJsonValue& data)
{
    return FillRecords(grid, data, {"多", "空", false, false, true});
}

bool FillTurningPoints(GridModel& grid, const QJsonValue& data)
{
    return FillRecords(grid, data, {"上拐", "下拐", true, true, false});
}

bool FillNeedles(GridModel& grid, const QJsonValue& data)
{
    return FillRecords(grid, data, {"探底针", "避雷针", false, false, false});
}

bool FillBreakouts(GridModel& grid, const QJsonValue& data)
{
    return FillRecords(grid, data, {"向上突破", "向下突破", false, false, false});
}

bool FillMergedSignals(GridModel& longGrid, GridModel& shortGrid, const QJsonValue& data)
{
    const QJsonObject lists = data.toObject();
    const QJsonValue longs = lists.value(QLatin1String("d_duo"));
    const QJsonValue shorts = lists.value(QLatin1String("d_kong"));
    if (!longs.isArray() || !shorts.isArray())
        return false;
    return FillMergedList(longGrid, longs.toArray()) && FillMergedList(shortGrid, shorts.toArray());
}

} // namespace orvandel::stats
