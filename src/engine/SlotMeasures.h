#pragma once

#include "engine/Analysis.h"

#include <cstdint>

namespace orvandel::engine {

// The measures of one slot that the mark rules read. The rules are written with the short names
// traders use for them; each is explained here once.
struct SlotMeasures
{
    int n = 0; // the slot number, 1..23

    // The candle
    std::int32_t O = 0, C = 0, H = 0, L = 0; // open, close, high, low
    std::int64_t mid = 0;                    // (high + low) / 2, halved toward zero
    double K = 0;                            // shadow skew: > 0 a longer upper shadow, < 0 a longer lower one
    double pOC = 0;                          // % change from open to close (0 without an open)
    double pLH = 0;                          // % range from low to high (0 without an open)

    // The slot before (…1) and the one before that (…2); zeros before slot 1
    std::int32_t O1 = 0, C1 = 0, O2 = 0, C2 = 0;
    double pPrev = 0; // % change from open to close of the slot before

    // Long/short values and thresholds
    double D = 0;  // the slot's own long/short value, from its counts
    double Dp = 0; // the same of the slot before
    double F = 0;  // the blended value shown under the slot
    double UT = 0; // upper threshold of F for this chart (65 + 5 · (3 − frequency), or 68 on the day chart)
    double LT = 0; // lower threshold (35 − 5 · (3 − frequency), or 32 on the day chart)

    // Volumes and the main force against retail
    std::int64_t V = 0;       // main volume: the sum of the four main-force counts
    std::int64_t Vp = 0;      // the same of the slot before
    std::int64_t AV = 0;      // typical volume of the chart
    std::int64_t gap = 0;     // |main net − retail net|
    std::int64_t gapPrev = 0; // the same of the slot before
    double rr = 0;            // |retail net| / |main net| in two decimals, 0.3 when |main net| ≤ 500
    bool dv = false;          // divergence: the main force and retail pull in different directions

    // The band
    std::int32_t MA = 0, UB = 0, LB = 0; // band mean, upper band, lower band
    std::int32_t UBx = 0, LBx = 0;       // extended upper and lower levels
    std::int32_t UB3 = 0, LB3 = 0;       // a third of the band inside the upper and the lower band

    // Decisions already made
    int eye = 0, eyePrev = 0, eyePrev2 = 0; // eyes of this slot and of the two before
    int sigPrev = 0;                        // the long/short direction of the slot before
};

// The measures of slot n, from the slot table and what the analysis has decided for this and the
// earlier slots (eyes, directions, band levels, skew, blended value).
SlotMeasures MeasureSlot(const ChartAnalysis& analysis, const AnalysisSettings& settings, int n);

} // namespace orvandel::engine
