/*
 * Gathers slot n's raw table values, the analysis's decisions for it and the two slots before, and
 * the percentages, volumes and ratios derived from them into one SlotMeasures.
 */
#include "engine/SlotMeasures.h"

#include "engine/Numeric.h"

#include <cmath>

namespace orvandel::engine {

SlotMeasures MeasureSlot(const ChartAnalysis& a, const AnalysisSettings& settings, int n)
{
    const SlotTable& table = a.table;
    const SlotRecord& s = table[n];
    const SlotRecord& p1 = table.at(n - 1);
    const SlotRecord& p2 = table.at(n - 2);
    const SlotAnalysis& here = a.slot(n);
    const SlotAnalysis none;
    // Before slot 1 a default-built SlotAnalysis is read, so eyePrev, eyePrev2 and sigPrev take
    // its defaults.
    const SlotAnalysis& before = n > 1 ? a.slot(n - 1) : none;
    const SlotAnalysis& twoBefore = n > 2 ? a.slot(n - 2) : none;

    SlotMeasures y;
    y.n = n;
    y.O = s.open;
    y.C = s.close;
    y.H = s.high;
    y.L = s.low;
    // Summed in 64 bits so two large 32-bit prices cannot overflow.
    y.mid = (std::int64_t{s.high} + s.low) / 2;
    y.K = here.skew;
    y.pOC = s.open > 0 ? PercentChange(s.open, s.close) : 0.0;
    y.pLH = s.open > 0 ? PercentChange(s.low, s.high) : 0.0;

    y.O1 = p1.open;
    y.C1 = p1.close;
    y.O2 = p2.open;
    y.C2 = p2.close;
    y.pPrev = PercentChange(p1.open, p1.close);

    y.D = s.slotValue;
    y.Dp = p1.slotValue;
    y.F = here.blendedValue;
    y.UT = settings.upperFor(a.kind());
    y.LT = settings.lowerFor(a.kind());

    y.V = s.mainCountSum();
    y.Vp = p1.mainCountSum();
    y.AV = s.typicalVolume;
    y.gap = Abs64(s.gap());
    y.gapPrev = Abs64(p1.gap());
    // Main net −1000 and retail net 456 give 0.456, rounded to 0.46; a main net of at most 500 in
    // magnitude gives 0.3 and avoids dividing by a small or zero net.
    y.rr =
        std::abs(static_cast<double>(s.mainNet)) > 500.0
            ? RoundTo2(std::abs(static_cast<double>(s.retailNet)) / std::abs(static_cast<double>(s.mainNet)))
            : 0.3;
    y.dv = s.divergence();

    y.MA = s.bandMean;
    y.UB = s.upperBand;
    y.LB = s.lowerBand;
    y.UBx = here.levels.UBx;
    y.LBx = here.levels.LBx;
    y.UB3 = here.levels.UB3;
    y.LB3 = here.levels.LB3;

    y.eye = here.eye;
    y.eyePrev = before.eye;
    y.eyePrev2 = twoBefore.eye;
    y.sigPrev = before.signal;
    return y;
}

} // namespace orvandel::engine
