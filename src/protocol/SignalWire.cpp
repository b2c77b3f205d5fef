/*
 * Converts pushed signals and statistics record lists to and from their JSON forms, and maps
 * signal kinds to their `dv` codes and display words. A datagram is written as compact JSON;
 * reading one checks its size, parses it, and checks each member (whole numbers through
 * WholeNumber, texts through IsPrintableAscii) before it fills a PushedSignal. Records go through
 * MemberText, so a member sent as a string or as a number arrives as text, and encoding writes
 * only the members a record has. Lists of one kind and the two merged lists share the same array
 * helpers.
 */
#include "protocol/SignalWire.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace orvandel::protocol {
namespace {

// The `dv` of the kinds that carry no long/short value.
constexpr int kTurningPointValue = 0;
constexpr int kNeedleValue = -1;
constexpr int kBreakoutValue = -2;

// A JSON number that is a whole number within int's range.
std::optional<int> WholeNumber(const QJsonValue& value)
{
    // Non-numbers are rejected. The range check comes before the cast because converting an
    // out-of-range double to int is undefined behaviour. For example, 3.0 gives 3, while 3.5 or
    // 1e10 give nothing.
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(d);
}

bool IsPrintableAscii(const QString& text)
{
    // Control characters and everything above '~', including all non-ASCII text, fail. Empty text
    // passes, which is why the datagram reader checks `pcode` for emptiness separately.
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// A missing member is left out instead of being written as null, so DecodeSignalRecord gives back
// the same empty optionals.
void InsertPresent(QJsonObject& object, QLatin1String name, const std::optional<QString>& value)
{
    if (value)
        object.insert(name, *value);
}

QJsonArray EncodeRecordList(const std::vector<SignalRecord>& records)
{
    QJsonArray array;
    for (const SignalRecord& record : records)
        array.append(EncodeSignalRecord(record));
    return array;
}

std::vector<SignalRecord> DecodeRecordList(const QJsonArray& array)
{
    std::vector<SignalRecord> records;
    records.reserve(static_cast<std::size_t>(array.size()));
    for (const QJsonValue& row : array)
        records.push_back(DecodeSignalRecord(row));
    return records;
}

} // namespace

// A long/short signal passes its value through; the other kinds get their fixed codes 0, -1 and
// -2.
int SignalValue(SignalKind kind, int longShortValue)
{
    switch (kind) {
    case SignalKind::LongShort:
        return longShortValue;
    case SignalKind::TurningPoint:
        return kTurningPointValue;
    case SignalKind::Needle:
        return kNeedleValue;
    case SignalKind::Breakout:
        return kBreakoutValue;
    }
    // Reached only for a SignalKind value outside the four enumerators.
    return kUnreadableValue;
}

std::optional<SignalKind> KindOfValue(int value)
{
    // Any positive value counts as long/short: 57 gives LongShort, -2 gives Breakout, and -3 or
    // kUnreadableValue (-99) give nothing.
    if (value > 0)
        return SignalKind::LongShort;
    switch (value) {
    case kTurningPointValue:
        return SignalKind::TurningPoint;
    case kNeedleValue:
        return SignalKind::Needle;
    case kBreakoutValue:
        return SignalKind::Breakout;
    default:
        return std::nullopt;
    }
}

QString DirectionWord(SignalKind kind, bool bullish)
{
    switch (kind) {
    case SignalKind::LongShort:
        return bullish ? QStringLiteral("多") : QStringLiteral("空");
    case SignalKind::TurningPoint:
        return bullish ? QStringLiteral("上拐") : QStringLiteral("下拐");
    case SignalKind::Needle:
        return bullish ? QStringLiteral("探底针") : QStringLiteral("避雷针");
    case SignalKind::Breakout:
        return bullish ? QStringLiteral("向上突破") : QStringLiteral("向下突破");
    }
    return {};
}

QString MergedHint(SignalKind kind, SignalLevel level, bool bullish, int longShortValue)
{
    // For example, a fifteen-minute bullish long/short signal with value 80 gives "多 80". A daily
    // bearish one with 35 gives "日空 35", a daily bullish breakout gives "日上破", and a daily needle
    // gives "日" plus its direction word.
    if (level == SignalLevel::FifteenMinute) {
        if (kind == SignalKind::LongShort)
            return QStringLiteral("%1 %2").arg(DirectionWord(kind, bullish)).arg(longShortValue);
        return DirectionWord(kind, bullish);
    }
    // "日向上突破" would not fit the column.
    if (kind == SignalKind::Breakout)
        return bullish ? QStringLiteral("日上破") : QStringLiteral("日下破");
    if (kind == SignalKind::LongShort)
        return QStringLiteral("日%1 %2").arg(DirectionWord(kind, bullish)).arg(longShortValue);
    return QStringLiteral("日") + DirectionWord(kind, bullish);
}

QByteArray EncodeSignalDatagram(const PushedSignal& signal)
{
    // `dv` is written from the integer `value`, not from `valueText`.
    const QJsonObject object{
        {field::signalVariety, signal.code},
        {field::signalDirection, signal.direction},
        {field::signalValue, signal.value},
        {field::signalTime, signal.time},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<PushedSignal> DecodeSignalDatagram(const QByteArray& datagram)
{
    // The size is checked before parsing, so an oversized datagram is never parsed.
    if (datagram.size() > kMaxDatagramSize)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(datagram, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    const QJsonValue code = object.value(field::signalVariety);
    const QJsonValue time = object.value(field::signalTime);
    const std::optional<int> direction = WholeNumber(object.value(field::signalDirection));
    const QJsonValue value = object.value(field::signalValue);
    // `dv` is checked separately below, because it has two accepted forms.
    if (!code.isString() || !time.isString() || !direction)
        return std::nullopt;

    PushedSignal signal;
    signal.code = code.toString();
    signal.time = time.toString();
    signal.direction = *direction;
    // An empty `time` is accepted; only `pcode` must be non-empty.
    if (!IsPrintableAscii(signal.code) || signal.code.isEmpty() || !IsPrintableAscii(signal.time))
        return std::nullopt;

    // A text `dv` is kept verbatim. If it is no integer text, the datagram is still accepted:
    // "abc" gives valueText "abc" and value -99. A number `dv` of 42.0 gives "42" and 42, while
    // 4.5 rejects the datagram.
    if (value.isString()) {
        signal.valueText = value.toString();
        bool ok = false;
        const int read = signal.valueText.toInt(&ok);
        signal.value = ok ? read : kUnreadableValue;
    } else if (const std::optional<int> number = WholeNumber(value)) {
        signal.valueText = QString::number(*number);
        signal.value = *number;
    } else {
        return std::nullopt;
    }
    return signal;
}

std::optional<QString> MemberText(const QJsonObject& row, QLatin1String name)
{
    const QJsonValue value = row.value(name);
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers within the bound print without a decimal point (3.0 gives "3"). Others
        // print with up to 17 significant digits (2.5 gives "2.5"). Booleans, null, arrays and
        // objects give nothing.
        const bool whole = std::trunc(number) == number && std::fabs(number) < 9.007199254740992e15;
        return whole ? QString::number(static_cast<qint64>(number)) : QString::number(number, 'g', 17);
    }
    return std::nullopt;
}

QJsonObject EncodeSignalRecord(const SignalRecord& record)
{
    QJsonObject object;
    InsertPresent(object, field::recordTime, record.time);
    InsertPresent(object, field::varietyName, record.varietyName);
    InsertPresent(object, field::recordDirection, record.direction);
    InsertPresent(object, field::recordScore, record.score);
    InsertPresent(object, field::recordLevel, record.level);
    InsertPresent(object, field::recordHint, record.hint);
    return object;
}

SignalRecord DecodeSignalRecord(const QJsonValue& row)
{
    // toObject on a value that is no object yields an empty object, so every member comes out
    // empty.
    const QJsonObject object = row.toObject();
    return SignalRecord{
        MemberText(object, field::recordTime),      MemberText(object, field::varietyName),
        MemberText(object, field::recordDirection), MemberText(object, field::recordScore),
        MemberText(object, field::recordLevel),     MemberText(object, field::recordHint),
    };
}

QJsonValue EncodeSignalRecords(const std::vector<SignalRecord>& records)
{
    return EncodeRecordList(records);
}

std::optional<std::vector<SignalRecord>> DecodeSignalRecords(const QJsonValue& data)
{
    // An empty array is a valid result (no records), distinct from nothing.
    if (!data.isArray())
        return std::nullopt;
    return DecodeRecordList(data.toArray());
}

QJsonValue EncodeMergedRecords(const MergedRecords& lists)
{
    return QJsonObject{
        {field::longRecords, EncodeRecordList(lists.longs)},
        {field::shortRecords, EncodeRecordList(lists.shorts)},
    };
}

std::optional<MergedRecords> DecodeMergedRecords(const QJsonValue& data)
{
    // If `data` is no object, both lookups find nothing and fail the array check below.
    const QJsonObject lists = data.toObject();
    const QJsonValue longs = lists.value(field::longRecords);
    const QJsonValue shorts = lists.value(field::shortRecords);
    if (!longs.isArray() || !shorts.isArray())
        return std::nullopt;
    return MergedRecords{DecodeRecordList(longs.toArray()), DecodeRecordList(shorts.toArray())};
}

} // namespace orvandel::protocol
