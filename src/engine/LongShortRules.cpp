#include "engine/LongShortRules.h"

namespace orvandel::engine {
namespace {

void Long(LongShortDecision& d, bool shown)
{
    d.signal = 1;
    if (shown)
        d.marks.add(Mark::Long);
}

void Short(LongShortDecision& d, bool shown)
{
    d.signal = -1;
    if (shown)
        d.marks.add(Mark::Short);
}

// Fifteen-minute chart, main force and retail diverging: a strong blended value with the main
// force's eye, near the band, confirmed by the slots before. A mark shows only where the
// direction turns (or on slot 1).
LongShortDecision FifteenMinuteDiverging(const SlotMeasures& y, const SlotRecord& s)
{
    LongShortDecision d;
    if (!(y.gap > 800 && y.V > 3000 && y.n <= 21))
        return d;
    const double V = static_cast<double>(y.V);
    const double Vp = static_cast<double>(y.Vp);
    const bool edge = FirstOfSession(y.n) || SecondOfSession(y.n);
    const double pair = y.Dp + y.D;
    const std::int64_t prevSum = std::int64_t{y.O1} + y.C1;
    const std::int64_t twiceClose = 2 * std::int64_t{y.C};
    const bool turns = y.n == 1 || y.sigPrev == 0;

    if (y.F > y.UT && y.D > 56 && y.pOC >= 0) {
        if (!(y.eye == 1 && y.mid < y.MA && y.C < y.UB))
            return d;
        bool qualifies = false;
        if (FirstOfSession(y.n) && y.D > 62 && y.rr > 0.2)
            qualifies = true;
        if (SecondOfSession(y.n) && V > 0.4 * Vp && pair > 100 && y.K < 0.3)
            qualifies = true;
        if (!edge) {
            if (!(pair > 90))
                return d;
            if (prevSum > twiceClose && y.Vp > y.V && !(pair > 120))
                return d;
            if (y.pPrev < 0 && y.L <= y.LB && (V > 0.88 * Vp || y.V > y.AV))
                qualifies = true;
            if (y.pPrev >= 0 && y.pPrev < 0.3 && y.K < 0.2 && y.O2 >= y.C2 && y.gap > y.gapPrev && y.D > 60 &&
                (V > 0.6 * Vp || y.V > y.AV))
                qualifies = true;
        }
        if (qualifies)
            Long(d, turns);
        return d;
    }

    if (!(y.F < y.LT && y.D < 44 && s.shortOpenNotLowest() && y.pOC <= 0 && y.eye == -1 && y.mid > y.MA &&
          y.C > y.LB))
        return d;
    bool qualifies = false;
    if (FirstOfSession(y.n) && y.D < 38 && y.rr > 0.2)
        qualifies = true;
    if (SecondOfSession(y.n) && V >= 0.4 * Vp && pair < 100 && y.K > -0.3)
        qualifies = true;
    if (!edge) {
        if (!(pair < 110))
            return d;
        if (prevSum < twiceClose && y.Vp > y.V && !(pair < 80))
            return d;
        if (y.pPrev > 0 && y.H >= y.UB && (V > 0.88 * Vp || y.V > y.AV))
            qualifies = true;
        if (y.pPrev <= 0 && y.pPrev > -0.3 && y.K > -0.2 && y.O2 <= y.C2 && y.gap > y.gapPrev && y.D < 40 &&
            (V > 0.6 * Vp || y.V > y.AV))
            qualifies = true;
    }
    if (qualifies)
        Short(d, turns);
    return d;
}

// Fifteen-minute chart without divergence: a blended value well past the thresholds at the
// opposite band. The first two slots of a session need twice the typical volume and show a mark
// without setting a direction.
LongShortDecision FifteenMinuteAgreeing(const SlotMeasures& y)
{
    LongShortDecision d;
    const double V = static_cast<double>(y.V);
    const double pair = y.Dp + y.D;
    if (!FirstOfSession(y.n) && !SecondOfSession(y.n)) {
        if (!(y.eyePrev == 0 && y.eyePrev2 == 0 && V > 0.5 * static_cast<double>(y.Vp)))
            return d;
        if (y.F > y.UT + 3 && y.K < 0.3 && y.C <= y.LB && pair > 100 && y.sigPrev != -1)
            Long(d, true);
        if (y.F < y.LT - 3 && y.K > -0.3 && y.C >= y.UB && pair < 100 && y.sigPrev != 1)
            Short(d, true);
        return d;
    }
    if (!(V > 2.0 * static_cast<double>(y.AV)))
        return d;
    if (y.F > 65 && y.D > 62 && y.H <= y.LB && y.K < 0.3)
        d.marks.add(Mark::Long);
    if (y.F < 35 && y.D < 38 && y.L >= y.UB && y.K > -0.3)
        d.marks.add(Mark::Short);
    return d;
}

// Day chart with divergence: heavy days whose close and the close before sit a third of the band
// inside the opposite band. A mark shows where the direction turns, or repeats after a reversal.
LongShortDecision DayDiverging(const SlotMeasures& y)
{
    LongShortDecision d;
    if (!(y.gap > 2500 && y.V > 30000))
        return d;
    if (y.F >= 68 && y.D > 56) {
        if (y.C < y.LB3 && y.K <= 0.2 && y.C1 < y.LB3)
            Long(d, y.n > 1 && (y.sigPrev == 0 || (y.sigPrev == 1 && y.C1 > y.mid)));
        return d;
    }
    if (y.F <= 32 && y.D < 44 && y.C > y.UB3 && y.K >= -0.2 && y.C1 > y.UB3)
        Short(d, y.n > 1 && (y.sigPrev == 0 || (y.sigPrev == -1 && y.C1 < y.mid)));
    return d;
}

// Day chart without divergence: a wide day beyond the band against its blended value; the mark
// needs the close on the band and the extreme past the middle of the band and its extension.
LongShortDecision DayAgreeing(const SlotMeasures& y)
{
    LongShortDecision d;
    if (!(y.gap > 2500))
        return d;
    if (y.F >= 65 && y.mid < y.LB && y.pLH > 1.5 && y.pOC < -1)
        Long(d, y.C <= y.LB && y.L <= (static_cast<double>(y.LB) + y.LBx) / 2.0);
    if (y.F <= 35 && y.mid > y.UB && y.pLH > 2.0 && y.pOC > 1)
        Short(d, y.C >= y.UB && y.H >= (static_cast<double>(y.UB) + y.UBx) / 2.0);
    return d;
}

} // namespace

LongShortDecision DecideLongShort(ChartKind kind, const SlotMeasures& y, const SlotRecord& slot)
{
    if (kind == ChartKind::FifteenMinute)
        return y.dv ? FifteenMinuteDiverging(y, slot) : FifteenMinuteAgreeing(y);
    return y.dv ? DayDiverging(y) : DayAgreeing(y);
}

} // namespace orvandel::engine
