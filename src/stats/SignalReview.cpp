/*
 * Turns a day's signal records into per cent moves after each signal, and sums those moves per
 * kind and per variety. ReviewedSignalOf places a record in its fifteen-minute slot. MeasureSignal
 * compares that slot's close with later closes. The grouping functions fold only measured signals
 * into one MoveTally per distance.
 */
#include "stats/SignalReview.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace orvandel::stats {
namespace {

std::optional<double> moveBetween(std::int32_t from, std::int32_t to, bool bullish)
{
    if (from <= 0 || to <= 0)
        return std::nullopt;
    const double change = (static_cast<double>(to) - from) * 100.0 / from;
    return bullish ? change : -change;
}

// Slots outside 1..kSlotCount read as 0, so looking past the day's end gives no price.
std::int32_t closeOf(const SlotCloses& closes, int slot)
{
    return slot >= 1 && slot <= protocol::kSlotCount ? closes[static_cast<std::size_t>(slot - 1)] : 0;
}

// GroupByKind finds a kind's group by its enum value, which has to equal the kind's place here.
constexpr protocol::SignalKind kKinds[] = {protocol::SignalKind::LongShort, protocol::SignalKind::TurningPoint,
                                          protocol::SignalKind::Needle, protocol::SignalKind::Breakout};

} // namespace

int SlotOfRecord(const QDate& tradingDate, const QDateTime& moment)
{
    const int slot = protocol::SlotHolding(moment.time());
    // The slot is kept only when the trading date puts it on the moment's own calendar date;
    // otherwise the result is 0.
    return slot != 0 && protocol::SlotDay(tradingDate, slot) == moment.date() ? slot : 0;
}

SignalMoves MeasureSignal(const SlotCloses& closes, int slot, bool bullish)
{
    SignalMoves out;
    out.price = closeOf(closes, slot);
    // With no price at the signal's slot, every move stays empty.
    if (out.price <= 0)
        return out;
    for (std::size_t i = 0; i < kSlotsAhead.size(); ++i)
        out.moves[i] = moveBetween(out.price, closeOf(closes, slot + kSlotsAhead[i]), bullish);
    // The day's close: the last slot with a price, if it comes after the signal.
    for (int last = protocol::kSlotCount; last > slot; --last) {
        // Searching backwards stops at the latest priced slot, so a signal at or after that slot
        // keeps no close move.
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
    // Every signal counts, but a tally takes only the moves that exist, so its `measured` may be
    // below `count`. A move of exactly 0 is measured but is no gain.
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

std::optional<ReviewedSignal> ReviewedSignalOf(protocol::SignalKind kind, const protocol::SignalRecord& record,
                                               const QDate& tradingDate)
{
    if (!record.time || !record.varietyName || !record.direction)
        return std::nullopt;
    ReviewedSignal signal;
    signal.time = *record.time;
    signal.varietyName = *record.varietyName;
    signal.kind = kind;
    // A direction of "0" makes the signal a short; any other text makes it a long.
    signal.bullish = *record.direction != QLatin1String("0");
    // A missing level reads as an empty string, which is not "0", so such a long-short signal is
    // daily too.
    const bool daily = kind == protocol::SignalKind::LongShort && record.level.value_or(QString()) != QLatin1String("0");
    const QDateTime at = QDateTime::fromString(signal.time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    signal.slot = at.isValid() ? SlotOfRecord(tradingDate, at) : 0;
    // Daily wins over NoSlot, and a time that does not parse gives slot 0.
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
    // All four kinds get a group, even one with nothing measured.
    std::vector<ReviewGroup> groups;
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
    for (const ReviewedSignal& signal : signalList) {
        if (signal.state != ReviewedSignal::State::Measured)
            continue;
        // Varieties keep the order of their first measured signal.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const ReviewGroup& g) { return g.name == signal.varietyName; });
        if (group == groups.end())
            group = groups.insert(groups.end(), ReviewGroup{signal.varietyName, 0, {}});
        group->add(signal.moves);
    }
    return groups;
}

QString PercentText(const std::optional<double>& value)
{
    if (!value)
        return {};
    // Rounded first, so that a tiny loss reads "0.00" and not "-0.00"; adding 0.0 turns -0 into +0.
    const double rounded = std::round(*value * 100.0) / 100.0 + 0.0;
    // For example, 1.236 gives 124 hundredths and reads "1.24".
    return QString::asprintf("%.2f", rounded);
}

} // namespace orvandel::stats
