#pragma once

#include "engine/SlotTable.h"

#include <cstdint>

namespace orvandel::engine {

// Levels around a slot's band that the blended value and the marks compare the close with.
struct BandLevels
{
    std::int32_t margin = 0;
    std::int32_t UBx = 0; // extended upper
    std::int32_t UB3 = 0; // upper third
    std::int32_t LB3 = 0; // lower third
    std::int32_t LBx = 0; // extended lower
};

BandLevels ComputeBandLevels(std::int32_t MA, std::int32_t UB, std::int32_t LB, ChartKind kind);

// Where the close stands against the band, 1..99 in two decimals; above the mean scores below 50.
// A flat band (UBx equal to MA) scores 50.
double BandPositionScore(std::int32_t C, std::int32_t MA, std::int32_t UBx);

// (upper shadow − lower shadow) / range in two decimals; 0 for small ranges.
double ShadowSkew(const SlotRecord& slot);

// How much the slot's own long/short value weighs against the band score.
double BlendWeight(const SlotRecord& slot);

// The value shown under the slot, two decimals.
double BlendedLongShortValue(const SlotRecord& slot, ChartKind kind);
// The same with the slot's band levels and shadow skew already at hand.
double BlendedLongShortValue(const SlotRecord& slot, const BandLevels& levels, double skew);

} // namespace orvandel::engine
