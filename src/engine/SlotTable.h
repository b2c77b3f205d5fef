#pragma once

#include "engine/Constants.h"
#include "engine/Numeric.h"

#include <array>
#include <cstdint>

namespace orvandel::engine {

// One slot of a chart, in the order traders know the fields by.
struct SlotRecord
{
    std::int32_t mainLongOpen = 0;
    std::int32_t mainLongClose = 0;
    std::int32_t mainShortOpen = 0;
    std::int32_t mainShortClose = 0;
    std::int32_t mainNet = 0;
    std::int32_t mainVolume = 0;
    std::int32_t retailLongOpen = 0;
    std::int32_t retailLongClose = 0;
    std::int32_t retailShortOpen = 0;
    std::int32_t retailShortClose = 0;
    std::int32_t retailNet = 0;
    double volumeRatio = 0.0; // main volume / typical volume
    double slotValue = 0.0;   // the slot's own long/short value, from its counts
    std::int32_t open = 0;
    std::int32_t close = 0;
    std::int32_t high = 0;
    std::int32_t low = 0;
    std::int32_t averagePrice = 0;
    std::int32_t bandMean = 0;
    std::int32_t upperBand = 0;
    std::int32_t lowerBand = 0;
    std::int32_t typicalVolume = 0;
    std::int32_t typicalGap = 0;

    // The sum of the four main-force counts, wrapped to 32 bits like the stored volume.
    std::int32_t mainCountSum() const;
    std::int32_t largestMainCount() const;
    bool shortOpenNotLowest() const;
    bool longOpenStrictlyLargest() const;
    bool shortOpenStrictlyLargest() const;
    // main net − retail net, in 64 bits so that extreme counts cannot overflow.
    std::int64_t gap() const { return std::int64_t{mainNet} - retailNet; }
    // The main force and retail pull in different directions.
    bool divergence() const { return (mainNet >= 0 && retailNet < 0) || (mainNet < 0 && retailNet >= 0); }
    // 1 rising, −1 falling, 0 unchanged.
    int direction() const { return close > open ? 1 : (close < open ? -1 : 0); }
};

// The volume-weighted mean of the slots' mid prices, (open + close) / 2, as slots are added; in
// 128 bits, so that hostile counts cannot overflow. For real prices and volumes this is the same
// as the 64-bit arithmetic traders' figures come from.
class WeightedMidPrice
{
public:
    void add(const SlotRecord& slot)
    {
        const std::int64_t mid = (std::int64_t{slot.open} + slot.close) / 2;
        weighted_ += static_cast<Int128>(mid) * slot.mainVolume;
        weights_ += slot.mainVolume;
    }
    // 0 unless the volumes add up to more than 0.
    std::int32_t mean() const
    {
        if (weights_ <= 0)
            return 0;
        return Wrap32(static_cast<std::int64_t>(weighted_ / weights_));
    }

private:
    __extension__ typedef __int128 Int128;
    Int128 weighted_ = 0;
    Int128 weights_ = 0;
};

// The 23 slots of one chart, slot 1 first. Each chart run starts from a zeroed table, so one
// chart's data never shows up in another chart or window.
class SlotTable
{
public:
    SlotRecord& operator[](int slot) { return slots_[static_cast<std::size_t>(slot - 1)]; }
    const SlotRecord& operator[](int slot) const { return slots_[static_cast<std::size_t>(slot - 1)]; }

    // Slot n, or a zeroed record for a slot number outside 1..23 (the "previous slot" of
    // slot 1 and the "slot two before" of slots 1 and 2 read as zeros).
    const SlotRecord& at(int slot) const;

    // Trimmed means of the 23-day chart.
    std::int32_t TypicalVolume() const;
    std::int32_t TypicalGap() const;

    // Volume-weighted mean price up to slot n: the day so far (kind 1) or the last five days.
    // (The analysis keeps the day so far in a WeightedMidPrice as it reads the slots.)
    std::int32_t WeightedAveragePrice(int n, ChartKind kind) const;

    // The main net − retail net of largest magnitude (first slot wins ties; 0 when all are 0).
    std::int64_t extremeGap() const;
    // The main volume of largest magnitude (last slot wins ties).
    std::int32_t extremeVolume() const;
    bool isExtremeGap(std::int64_t x) const { return x == extremeGap(); }
    bool isExtremeVolume(std::int64_t x) const { return x == extremeVolume(); }

private:
    std::array<SlotRecord, kSlotCount> slots_{};
};

// Mean of the non-zero values after every copy of the smallest and of the largest is dropped;
// 0 unless the remaining sum is positive.
std::int32_t TrimmedMean(const std::array<std::int64_t, kSlotCount>& values);

// The closing values over which the band mean and spread are taken; zeros are empty entries.
class BandWindow
{
public:
    std::int32_t& operator[](int entry) { return entries_[static_cast<std::size_t>(entry - 1)]; }
    std::int32_t operator[](int entry) const { return entries_[static_cast<std::size_t>(entry - 1)]; }
    void clear() { entries_.fill(0); }

    // Mode 1: the mean; mode 2: a + 2σ; mode 3: a − 2σ, σ taken about a over the positive entries.
    std::int32_t BandStatistics(int mode, std::int32_t a = 0) const;
    // σ about a: Round(√(Σ (v − a)² / k)) over the k positive entries, 0 unless a > 0.
    std::int32_t BandSigma(std::int32_t a) const;

private:
    std::array<std::int32_t, kSlotCount> entries_{};
};

// What one chart keeps between runs; the window owns it and the engine fills it.
struct ChartState
{
    double scale = 1.0;
    std::int32_t base = 0;
    ChartKind kind = ChartKind::FifteenMinute;
    double volumeRatio = 0.0;
    double change = 0.0;
};

// (to − from) · 100 / from in two decimals, or 0 when either is 0.
double PercentChange(std::int32_t from, std::int32_t to);

} // namespace orvandel::engine
