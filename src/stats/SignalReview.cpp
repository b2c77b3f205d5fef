#include "stats/SignalReview.h"

namespace orvandel::stats {
namespace {

std::optional<double> moveBetween(std::int32_t from, std::int32_t to, bool bullish)
{
    if (from <= 0 || to <= 0)
        return std::nullopt;
    const double change = (static_cast<double>(to) - from) * 100.0 / from;
    return bullish ? change : -change;
}

std::int32_t closeOf(const SlotCloses& closes, int slot)
{
    return slot >= 1 && slot <= protocol::kSlotCount ? closes[static_cast<std::size_t>(slot - 1)] : 0;
}

} // namespace

int SlotEndingAt(const QTime& time)
{
    for (int slot = 1; slot <= protocol::kSlotCount; ++slot) {
        if (protocol::SlotEndTime(slot) == time)
            return slot;
    }
    return 0;
}

SignalMoves MeasureSignal(const SlotCloses& closes, int slot, bool bullish)
{
    SignalMoves out;
    out.price = closeOf(closes, slot);
    if (out.price <= 0)
        return out;
    for (std::size_t i = 0; i < kSlotsAhead.size(); ++i)
        out.moves[i] = moveBetween(out.price, closeOf(closes, slot + kSlotsAhead[i]), bullish);
    // The day's close: the last slot with a price, if it comes after the signal.
    for (int last = protocol::kSlotCount; last > slot; --last) {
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

} // namespace orvandel::stats
