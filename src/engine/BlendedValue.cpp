/*
 * Turns one slot's record into the blended long/short value shown under it. ComputeBandLevels and
 * ShadowSkew derive the band levels and the candle's skew. BandPositionScore rates the close
 * against the band, and BlendWeight sets how much the slot's own value D counts.
 * BlendedLongShortValue mixes the two as (1 − w) × score + w × D.
 */
#include "engine/BlendedValue.h"

#include "engine/Numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvandel::engine {

// Example for a fifteen-minute chart with MA 1000, UB 1040 and LB 960: the width is 80 and the
// margin max(8, 20) = 20, so UBx is 1060, UB3 1013, LB3 987 and LBx 940.
BandLevels ComputeBandLevels(std::int32_t MA, std::int32_t UB, std::int32_t LB, ChartKind kind)
{
    const double width = static_cast<double>(UB) - LB;
    BandLevels levels;
    if (kind == ChartKind::FifteenMinute)
        levels.margin = std::max(RoundToInt(MA * 0.008), RoundToInt(width * 0.25));
    else
        levels.margin = std::max(RoundToInt(MA * 0.014), RoundToInt(width * 0.2));
    levels.UBx = RoundToInt(static_cast<double>(UB) + levels.margin);
    levels.UB3 = RoundToInt(UB - width / 3.0);
    levels.LB3 = RoundToInt(LB + width / 3.0);
    levels.LBx = RoundToInt(static_cast<double>(LB) - levels.margin);
    return levels;
}

double BandPositionScore(std::int32_t C, std::int32_t MA, std::int32_t UBx)
{
    if (UBx == MA)
        return 50.0;
    const std::int64_t distance = Abs64(std::int64_t{C} - MA);
    // A close at UBx lies 50 points from the mean's 50. With MA 1000, UBx 1060 and C 1030, d is 25
    // and the score 25.
    const double d = static_cast<double>(distance * 50) / (static_cast<double>(UBx) - MA);
    double score = MA > C ? 50.0 + d : 50.0 - d;
    if (score > 99.0)
        score = 99.0;
    if (score < 1.0)
        score = 1.0;
    return RoundTo2(score);
}

double ShadowSkew(const SlotRecord& slot)
{
    const double H = slot.high;
    const double L = slot.low;
    const double R = std::abs(H - L);
    // A range under 0.24 % of the close, or of 4 units or less, is too small to read shadows from.
    if (slot.low == 0 || slot.close * 0.0024 > R || R <= 4.0)
        return 0.0;
    // H + L − C − O is the upper shadow minus the lower. H 110, L 100, O 101 and C 102 give 7 / 10
    // = 0.7.
    return RoundTo2((H + L - slot.close - slot.open) / (H - L));
}

double BlendWeight(const SlotRecord& slot)
{
    const double AV = slot.typicalVolume;
    const double V = slot.mainCountSum();
    const double D = slot.slotValue;
    double w;
    if (AV <= V) {
        // When the main counts reach the typical volume, the weight grows with D's distance from
        // 50: D 80 gives 0.65.
        w = (D >= 45.0 && D <= 55.0) ? 0.5 : std::abs(D - 50.0) / 200.0 + 0.5;
        const double mainNet = std::abs(static_cast<double>(slot.mainNet));
        const double retailNet = std::abs(static_cast<double>(slot.retailNet));
        if (retailNet > std::abs(0.2 * slot.mainNet))
            w = w + 0.2 * retailNet / (mainNet + retailNet);
        if (w > 0.75)
            w = 0.75;
    } else {
        // The weight shrinks with the shortfall: AV 300 and V 100 give 0.0, which is raised to
        // 0.1.
        w = 0.5 - (AV - V) / (AV + V);
        if (w < 0.1)
            w = 0.1;
    }
    return w;
}

double BlendedLongShortValue(const SlotRecord& slot, ChartKind kind)
{
    return BlendedLongShortValue(slot, ComputeBandLevels(slot.bandMean, slot.upperBand, slot.lowerBand, kind),
                                 ShadowSkew(slot));
}

double BlendedLongShortValue(const SlotRecord& slot, const BandLevels& levels, double K)
{
    double S = BandPositionScore(slot.close, slot.bandMean, levels.UBx);
    double w = BlendWeight(slot);
    const double D = slot.slotValue;
    // Inside the middle third, the weight rises by 0.25 / 3.9 ≈ 0.064 when D above 50 meets a skew
    // of 0.39 or more, or D below 50 meets one of −0.39 or less.
    if (slot.close >= levels.UB3 || slot.close <= levels.LB3) {
        // A long upper shadow pulls a high score back toward 50, a long lower shadow a low one.
        if (S > 65.0 && K >= 0.3)
            S = (1.0 - K) * (S - 50.0) + 50.0;
        // S 20 with K −0.5 becomes 50 − 30 × 0.5 = 35.
        if (S < 35.0 && K <= -0.3)
            S = 50.0 - (50.0 - S) * (1.0 + K);
    } else {
        if ((D > 50.0 && K >= 0.39) || (D < 50.0 && K <= -0.39))
            w = w + 0.25 / std::abs(0.39 * 10.0);
        w = std::clamp(w, 0.1, 0.75);
    }
    // Any main-force count of zero gives the neutral 50, whatever the score and weight.
    if (slot.mainLongOpen == 0 || slot.mainLongClose == 0 || slot.mainShortOpen == 0 ||
        slot.mainShortClose == 0)
        return 50.0;
    // S 25, D 70 and w 0.6 give 0.4 × 25 + 0.6 × 70 = 52.
    return RoundTo2((1.0 - w) * S + w * D);
}

} // namespace orvandel::engine
