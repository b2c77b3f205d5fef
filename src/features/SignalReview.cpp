/*
 * Measures each reviewed signal against its variety's fifteen-minute closes and sums up the
 * results. A record's time is parsed and matched to a slot of the trading date. MeasureSignal
 * turns that slot's close and the later closes into per-cent moves. ReviewGroup tallies the moves,
 * the two grouping functions take only measured signals, and PercentText writes the figures.
 */
#include "features/SignalReview.h"

#include <QDate>
#include <QTime>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <utility>

namespace orvandel::features {
namespace {

std::optional<double> moveBetween(std::int32_t from, std::int32_t to, bool bullish)
{
    // A move needs positive closes at both ends; 100 to 103 gives 3.0 for a long and -3.0 for a
    // short.
    if (from <= 0 || to <= 0)
        return std::nullopt;
    const double change = (static_cast<double>(to) - from) * 100.0 / from;
    return bullish ? change : -change;
}

std::int32_t closeOf(const SlotCloses& closes, int slot)
{
    // Slots count from 1, and any slot outside 1 to kSlotCount, such as one eight past a late
    // signal, reads as no price.
    return slot >= 1 && slot <= protocol::kSlotCount ? closes[static_cast<std::size_t>(slot - 1)] : 0;
}

// The digits of `text` from `at` on, as a number; nothing unless all `count` are digits.
std::optional<int> digitsAt(QStringView text, qsizetype at, qsizetype count)
{
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "yyyy-MM-dd HH:mm:ss" read as a date and a time of day, exactly and without a time zone: a
// local date-time would ask the zone data of the system for each of tens of thousands of records.
std::optional<std::pair<QDate, QTime>> readRecordTime(QStringView text)
{
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':' ||
        text[16] != u':')
        return std::nullopt;
    const auto year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const auto hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second);
    // Digits that form no real date or time, such as month 13 or hour 25, give nothing.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return std::pair{date, time};
}

// GroupByKind uses a kind's numeric value as its group's index, so this order must follow
// SignalKind's values.
constexpr protocol::SignalKind kKinds[] = {protocol::SignalKind::LongShort,
                                           protocol::SignalKind::TurningPoint, protocol::SignalKind::Needle,
                                           protocol::SignalKind::Breakout};

} // namespace

int SlotOfRecord(const QDate& tradingDate, QStringView recordTime)
{
    const std::optional<std::pair<QDate, QTime>> moment = readRecordTime(recordTime);
    if (!moment)
        return 0;
    const int slot = protocol::SlotHolding(moment->second);
    // The time picks the slot, and the slot's calendar date for the trading date must then equal
    // the record's date, so a record from another day gives 0.
    return slot != 0 && protocol::SlotDay(tradingDate, slot) == moment->first ? slot : 0;
}

SignalMoves MeasureSignal(const SlotCloses& closes, int slot, bool bullish)
{
    SignalMoves out;
    out.price = closeOf(closes, slot);
    // No price in the signal's own slot, or slot 0, leaves every move empty.
    if (out.price <= 0)
        return out;
    for (std::size_t i = 0; i < kSlotsAhead.size(); ++i)
        out.moves[i] = moveBetween(out.price, closeOf(closes, slot + kSlotsAhead[i]), bullish);
    // The day's close: the last slot with a price, if it comes after the signal.
    for (int last = protocol::kSlotCount; last > slot; --last) {
        // Searching down from the last slot finds the latest priced one; a signal in that slot
        // itself gets no move to the close.
        if (closeOf(closes, last) > 0) {
            out.moves[kToTheClose] = moveBetween(out.price, closeOf(closes, last), bullish);
            break;
        }
    }
    return out;
}

std::optional<double> MoveTally::gainShare() const
{
    if (measured == 0)
        return std::nullopt;
    // For example, 3 gains out of 4 measured give 75.0.
    return gains * 100.0 / measured;
}

std::optional<double> MoveTally::averageMove() const
{
    if (measured == 0)
        return std::nullopt;
    return sum / measured;
}

void ReviewGroup::add(const SignalMoves& moves)
{
    // The count includes signals with no moves; a move of exactly 0 counts as measured but not as
    // a gain.
    ++count;
    for (std::size_t i = 0; i < moves.moves.size(); ++i) {
        if (!moves.moves[i])
            continue;
        MoveTally& tally = tallies[i];
        ++tally.measured;
        tally.sum += *moves.moves[i];
        if (*moves.moves[i] > 0)
            ++tally.gains;
    }
}

std::optional<ReviewedSignal> ReviewedSignalOf(protocol::SignalKind kind,
                                               const protocol::SignalRecord& record, const QDate& tradingDate)
{
    if (!record.time || !record.varietyName || !record.direction)
        return std::nullopt;
    ReviewedSignal signal;
    signal.time = *record.time;
    signal.varietyName = *record.varietyName;
    signal.kind = kind;
    // Only the text "0" reads as short; any other direction is bullish.
    signal.bullish = *record.direction != QLatin1String("0");
    const bool daily =
        kind == protocol::SignalKind::LongShort && record.level.value_or(QString()) != QLatin1String("0");
    signal.slot = SlotOfRecord(tradingDate, signal.time);
    // Daily wins over NoSlot, and a signal with a slot stays Waiting until it is measured.
    if (daily)
        signal.state = ReviewedSignal::State::Daily;
    else if (signal.slot == 0)
        signal.state = ReviewedSignal::State::NoSlot;
    return signal;
}

QString KindCaption(protocol::SignalKind kind)
{
    switch (kind) {
    case protocol::SignalKind::LongShort:
        return QStringLiteral("多空信号");
    case protocol::SignalKind::TurningPoint:
        return QStringLiteral("拐点信号");
    case protocol::SignalKind::Needle:
        return QStringLiteral("避雷针与探底针");
    case protocol::SignalKind::Breakout:
        return QStringLiteral("放量突破");
    }
    return {};
}

std::vector<ReviewGroup> GroupByKind(const std::vector<ReviewedSignal>& signalList)
{
    std::vector<ReviewGroup> groups;
    // All four groups exist before counting, so kinds without measured signals still appear with
    // count 0.
    for (const protocol::SignalKind kind : kKinds)
        groups.push_back({KindCaption(kind), 0, {}});
    for (const ReviewedSignal& signal : signalList) {
        if (signal.state == ReviewedSignal::State::Measured)
            groups[static_cast<std::size_t>(signal.kind)].add(signal.moves);
    }
    return groups;
}

std::vector<ReviewGroup> GroupByVariety(const std::vector<ReviewedSignal>& signalList)
{
    std::vector<ReviewGroup> groups;
    std::unordered_map<QString, std::size_t> placeOf; // a variety's group in `groups`
    for (const ReviewedSignal& signal : signalList) {
        if (signal.state != ReviewedSignal::State::Measured)
            continue;
        // A variety's first measured signal adds its group, and later ones reuse the stored index.
        const auto [place, first] = placeOf.try_emplace(signal.varietyName, groups.size());
        if (first)
            groups.push_back(ReviewGroup{signal.varietyName, 0, {}});
        groups[place->second].add(signal.moves);
    }
    return groups;
}

QString PercentText(const std::optional<double>& value)
{
    if (!value)
        return {};
    // Rounded to hundredths first, so that a tiny loss reads "0.00" and not "-0.00".
    const double hundredths = std::round(*value * 100.0);
    // NaN, infinities and magnitudes of 1e15 hundredths or more go through asprintf instead of the
    // hand-written path.
    if (!(std::abs(hundredths) < 1e15)) // adding 0.0 turns -0 into +0
        return QString::asprintf("%.2f", hundredths / 100.0 + 0.0);
    // Written by hand: a review writes tens of thousands of these at a time, and a formatted
    // print costs several times as much.
    const long long whole = std::llabs(static_cast<long long>(hundredths));
    std::array<char, 24> text{};
    char* end = text.data();
    // A rounded -0 is not below zero, so -0.004 rounds to -0 and reads "0.00".
    if (hundredths < 0)
        *end++ = '-';
    // Under 1e15 the whole part has at most 13 digits, which leaves the last three bytes for the
    // point and the decimals; -3.456 becomes 346 hundredths and reads "-3.46".
    end = std::to_chars(end, text.data() + text.size() - 3, whole / 100).ptr;
    *end++ = '.';
    *end++ = static_cast<char>('0' + whole % 100 / 10);
    *end++ = static_cast<char>('0' + whole % 10);
    return QString::fromLatin1(text.data(), end - text.data());
}

} // namespace orvandel::features
