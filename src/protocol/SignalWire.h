#pragma once

#include "protocol/Wire.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>

#include <optional>
#include <vector>

namespace orvandel::protocol {

// The largest datagram either side reads (a pushed signal, a heartbeat); larger ones are dropped
// unread.
inline constexpr int kMaxDatagramSize = 20480;

namespace field {
// The pushed signal
inline constexpr QLatin1String signalVariety{"pcode"}; // a variety code, "qh_boli"
inline constexpr QLatin1String signalDirection{"s"};   // integer: 1 long, 0 short
inline constexpr QLatin1String signalValue{"dv"};      // integer or its decimal text: see SignalValue
inline constexpr QLatin1String signalTime{"time"};     // the slot's end, "HH:mm"
// The signal records of requests 9 to 13 (with `pname`, the variety's name)
inline constexpr QLatin1String recordTime{"t"};        // "yyyy-MM-dd HH:mm:ss"
inline constexpr QLatin1String recordDirection{"dk"};  // "0" bearish, anything else bullish
inline constexpr QLatin1String recordScore{"score"};   // long/short records: the long/short value
inline constexpr QLatin1String recordLevel{"type"};    // long/short records: "0" fifteen-minute, else daily
inline constexpr QLatin1String recordHint{"hint"};     // merged lists: the signal in a few words
inline constexpr QLatin1String longRecords{"d_duo"};   // merged lists: the bullish records
inline constexpr QLatin1String shortRecords{"d_kong"}; // merged lists: the bearish records
} // namespace field

// What a signal says. The record requests 9 to 12 ask for one kind each, in this order.
enum class SignalKind : int
{
    LongShort = 0,
    TurningPoint = 1,
    Needle = 2,
    Breakout = 3,
};

// How far a signal looks: one fifteen-minute slot, or one trading day. A record's `type`.
enum class SignalLevel : int
{
    FifteenMinute = 0,
    Daily = 1,
};

// The `dv` of a signal: the long/short value (1..100) of a long/short signal, else a code of its
// kind.
int SignalValue(SignalKind kind, int longShortValue);
// The kind a `dv` names: a long/short signal above 0; nothing for a value that names no kind.
std::optional<SignalKind> KindOfValue(int value);
// The reading of a `dv` that is not an integer: it names no kind.
inline constexpr int kUnreadableValue = -99;

// The word the record lists show for a direction: 多/空, 上拐/下拐, 探底针/避雷针, 向上突破/向下突破.
QString DirectionWord(SignalKind kind, bool bullish);
// The `hint` of a merged-list record. The lists show it in a column 70 pixels wide, four characters
// of their font: a daily hint says its level with 日 and uses the short words a trader reads at a
// glance. `longShortValue` counts for long/short signals only.
QString MergedHint(SignalKind kind, SignalLevel level, bool bullish, int longShortValue);

// A pushed signal, as its datagram carries it.
struct PushedSignal
{
    QString code;                 // `pcode`
    int direction = 0;            // `s`: 1 long, 0 short
    QString valueText;            // `dv` as received (a number in its decimal form)
    int value = kUnreadableValue; // `dv` read as an integer
    QString time;                 // `time`, "HH:mm"
};

// The datagram: compact ASCII JSON with `pcode`, `s`, `dv` (the integer `value`) and `time`.
QByteArray EncodeSignalDatagram(const PushedSignal& signal);
// Reads a datagram: a JSON object with the text `pcode` (printable ASCII, not empty), the integer
// `s`, `dv` as an integer or its decimal text, and the text `time` (printable ASCII); other
// members are ignored. Anything else (too large, not JSON, a member missing or of the wrong type,
// a number out of range) gives nothing.
std::optional<PushedSignal> DecodeSignalDatagram(const QByteArray& datagram);

// A member of a statistics row in its text form: a string's content, a number's decimal form;
// nothing when the member is missing or is neither.
std::optional<QString> MemberText(const QJsonObject& row, QLatin1String name);

// One signal record of the statistics lists. Each kind of list carries some of the members: the
// records of one kind `t`, `pname` and `dk` (long/short records also `score` and `type`), the
// merged lists `t`, `pname` and `hint`.
struct SignalRecord
{
    std::optional<QString> time;
    std::optional<QString> varietyName;
    std::optional<QString> direction;
    std::optional<QString> score;
    std::optional<QString> level;
    std::optional<QString> hint;
};

// Writes the members a record has, each as a string.
QJsonObject EncodeSignalRecord(const SignalRecord& record);
// Reads each member's text form; a member missing or neither string nor number (or a row that is
// no object) stays empty.
SignalRecord DecodeSignalRecord(const QJsonValue& row);

// The `data` of requests 9 to 12: an array of records; nothing when `data` is no array.
QJsonValue EncodeSignalRecords(const std::vector<SignalRecord>& records);
std::optional<std::vector<SignalRecord>> DecodeSignalRecords(const QJsonValue& data);

// The `data` of request 13: the bullish and the bearish records in two lists; nothing when either
// list is missing or no array.
struct MergedRecords
{
    std::vector<SignalRecord> longs;
    std::vector<SignalRecord> shorts;
};
QJsonValue EncodeMergedRecords(const MergedRecords& lists);
std::optional<MergedRecords> DecodeMergedRecords(const QJsonValue& data);

} // namespace orvandel::protocol
