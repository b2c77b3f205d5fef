/*
 * Holds the arithmetic behind a chart's slot table. It covers comparisons among a slot's four
 * main-force counts, lookups that read out-of-range slots as zeros, and trimmed means for typical
 * volume and gap. It also gives a volume-weighted average price, the largest gap and volume, and
 * band statistics over a window of closing values. Sums are taken in 64 bits and wrapped back to
 * 32 with Wrap32, so very large counts give the same wrapped figures the stored fields hold.
 */
#include "engine/SlotTable.h"

#include "engine/Numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvandel::engine {

std::int32_t SlotRecord::mainCountSum() const
{
    return Wrap32(std::int64_t{mainLongOpen} + mainLongClose + mainShortOpen + mainShortClose);
}

std::int32_t SlotRecord::largestMainCount() const
{
    return std::max({mainLongOpen, mainLongClose, mainShortOpen, mainShortClose});
}

bool SlotRecord::shortOpenNotLowest() const
{
    // True when the short-open count exceeds at least one other count; being equal to all of them,
    // or below all of them, gives false.
    return mainShortOpen > mainLongClose || mainShortOpen > mainLongOpen || mainShortOpen > mainShortClose;
}

bool SlotRecord::longOpenStrictlyLargest() const
{
    return mainLongOpen > mainLongClose && mainLongOpen > mainShortOpen && mainLongOpen > mainShortClose;
}

bool SlotRecord::shortOpenStrictlyLargest() const
{
    return mainShortOpen > mainLongOpen && mainShortOpen > mainLongClose && mainShortOpen > mainShortClose;
}

const SlotRecord& SlotTable::at(int slot) const
{
    // Every out-of-range slot gets a const reference to this one shared zeroed record.
    static const SlotRecord kEmpty{};
    if (slot < 1 || slot > kSlotCount)
        return kEmpty;
    return (*this)[slot];
}

std::int32_t TrimmedMean(const std::array<std::int64_t, kSlotCount>& values)
{
    bool any = false;
    std::int64_t smallest = 0;
    std::int64_t largest = 0;
    for (const std::int64_t v : values) {
        // Zeros count as empty slots and take no part in either the extremes or the mean.
        if (v == 0)
            continue;
        if (!any || v < smallest)
            smallest = v;
        if (!any || v > largest)
            largest = v;
        any = true;
    }
    std::int64_t sum = 0;
    std::int64_t count = 0;
    for (const std::int64_t v : values) {
        // Example: the non-zero values 3, 5, 5, 9 drop the 3 and the 9 and give (5 + 5) / 2 = 5.
        // If all non-zero values are equal, every one of them is dropped and the result is 0.
        if (v != 0 && v != smallest && v != largest) {
            sum += v;
            ++count;
        }
    }
    // A positive sum implies count > 0, so the division below never divides by zero.
    if (sum <= 0)
        return 0;
    return Wrap32(sum / count);
}

std::int32_t SlotTable::TypicalVolume() const
{
    std::array<std::int64_t, kSlotCount> values{};
    for (int i = 0; i < kSlotCount; ++i)
        values[static_cast<std::size_t>(i)] = slots_[static_cast<std::size_t>(i)].mainVolume;
    return TrimmedMean(values);
}

std::int32_t SlotTable::TypicalGap() const
{
    std::array<std::int64_t, kSlotCount> values{};
    for (int i = 0; i < kSlotCount; ++i)
        values[static_cast<std::size_t>(i)] = Abs64(slots_[static_cast<std::size_t>(i)].gap());
    return TrimmedMean(values);
}

std::int32_t SlotTable::WeightedAveragePrice(int n, ChartKind kind) const
{
    // The 23-day chart averages slots n−4..n, clipped at slot 1; n itself must lie in 1..23,
    // because operator[] does not check it.
    const int first = kind == ChartKind::FifteenMinute ? 1 : std::max(1, n - 4);
    WeightedMidPrice price;
    for (int i = first; i <= n; ++i)
        price.add((*this)[i]);
    return price.mean();
}

std::int64_t SlotTable::extremeGap() const
{
    std::int64_t best = 0;
    for (const SlotRecord& s : slots_) {
        // Strict > keeps the first of equal magnitudes, and the signed gap is kept rather than its
        // size.
        if (Abs64(s.gap()) > Abs64(best))
            best = s.gap();
    }
    return best;
}

std::int32_t SlotTable::extremeVolume() const
{
    std::int32_t best = 0;
    for (const SlotRecord& s : slots_) {
        if (Abs64(std::int64_t{s.mainVolume}) >= Abs64(std::int64_t{best}))
            best = s.mainVolume;
    }
    return best;
}

std::int32_t BandWindow::BandStatistics(int mode, std::int32_t a) const
{
    std::int64_t sum = 0;
    int positives = 0;
    for (const std::int32_t v : entries_) {
        sum += v;
        if (v > 0)
            ++positives;
    }
    // Mode 1 divides the sum of all entries by the number of positive ones. Any mode other than 1
    // or 2 gives a − 2σ.
    if (mode == 1)
        return positives > 0 ? RoundToInt(static_cast<double>(sum) / positives) : 0;
    const std::int64_t spread = 2 * std::int64_t{BandSigma(a)};
    return Wrap32(mode == 2 ? a + spread : a - spread);
}

std::int32_t BandWindow::BandSigma(std::int32_t a) const
{
    if (a <= 0)
        return 0;
    int positives = 0;
    double squares = 0.0;
    for (const std::int32_t v : entries_) {
        if (v > 0) {
            const double d = static_cast<double>(v) - a;
            squares += d * d;
            ++positives;
        }
    }
    // Example: positive entries 10, 12, 14 about a = 12 give √(8/3) ≈ 1.63, rounded to 2, so mode
    // 2 gives 16 and mode 3 gives 8.
    return positives > 0 ? RoundToInt(std::sqrt(squares / positives)) : 0;
}

double PercentChange(std::int32_t from, std::int32_t to)
{
    if (from == 0 || to == 0)
        return 0.0;
    return RoundTo2((static_cast<double>(to) - from) * 100.0 / from);
}

} // namespace orvandel::engine
