/*
 * Decides for each drawn slot whether a long (多) or short (空) mark goes on the chart.
 * ComputeSlotSymbols gathers the slot and the two slots before it into a SlotSymbols, reusing the
 * band levels and skew the value strip stored when it has them. RunLongShortMarks then picks one
 * of four rule sets by chart kind and divergence. The rule sets write the slot's SignalDirection,
 * which the next slot reads as sigPrev, and draw through DrawLong and DrawShort. Those record the
 * drawing in a MarkOutcome, whose result the caller passes on to the slot labels.
 */
#include "engine/LongShortMarks.h"

#include "engine/ChartRun.h"
#include "engine/Numeric.h"
#include "engine/ValueStrip.h"

#include <cmath>
#include <cstdlib>

namespace orvandel::engine {

SlotSymbols ComputeSlotSymbols(const ChartRun& run, int n)
{
    const SlotTable& table = run.table();
    const SlotRecord& s = table[n];
    const SlotRecord& p1 = table.at(n - 1);
    const SlotRecord& p2 = table.at(n - 2);
    const ChartKind kind = run.kind();

    SlotSymbols y;
    y.n = n;
    y.X = SlotX(n);
    y.O = s.open;
    y.C = s.close;
    y.H = s.high;
    y.L = s.low;
    y.mid = (std::int64_t{s.high} + s.low) / 2;
    y.D = s.slotValue;
    y.Dp = p1.slotValue;
    y.F = s.blendedValue;
    y.UT = run.settings.upperFor(kind);
    y.LT = run.settings.lowerFor(kind);
    y.O1 = p1.open;
    y.C1 = p1.close;
    y.O2 = p2.open;
    y.C2 = p2.close;
    y.V = s.mainCountSum();
    y.Vp = p1.mainCountSum();
    y.AV = s.typicalVolume;
    y.gap = Abs64(s.gap());
    y.gapPrev = Abs64(p1.gap());
    // The retail-to-main ratio of net magnitudes, rounded to two places, applies only when the
    // main net exceeds 500; otherwise it is 0.3, which passes the rr > 0.2 tests. For example,
    // main 1000 and retail 450 give 0.45.
    y.rr =
        std::abs(static_cast<double>(s.mainNet)) > 500.0
            ? RoundTo2(std::abs(static_cast<double>(s.retailNet)) / std::abs(static_cast<double>(s.mainNet)))
            : 0.3;
    y.pOC = s.open > 0 ? PercentChange(s.open, s.close) : 0.0;
    y.pLH = s.open > 0 ? PercentChange(s.low, s.high) : 0.0;
    y.pPrev = PercentChange(p1.open, p1.close);
    const SlotShape& shape = run.shapes[static_cast<std::size_t>(n - 1)];
    // The skew and band levels come from the value strip when it stored them for the slot;
    // otherwise they are worked out here from the slot itself.
    y.K = shape.known ? shape.skew : ShadowSkew(s);
    y.MA = s.bandMean;
    y.UB = s.upperBand;
    y.LB = s.lowerBand;
    const BandLevels levels =
        shape.known ? shape.levels : ComputeBandLevels(s.bandMean, s.upperBand, s.lowerBand, kind);
    y.UBx = levels.UBx;
    y.UB3 = levels.UB3;
    y.LB3 = levels.LB3;
    y.LBx = levels.LBx;
    y.eye = s.EyeDirection;
    y.eyePrev = p1.EyeDirection;
    y.eyePrev2 = p2.EyeDirection;
    y.sigPrev = p1.SignalDirection;
    y.dv = s.divergence();
    return y;
}

namespace {

// In this file, sessions start at fixed slots 1 and 9.
bool FirstOfSession(int n)
{
    return n == 1 || n == 9;
}

bool SecondOfSession(int n)
{
    return n == 2 || n == 10;
}

struct MarkOutcome
{
    bool drawn = false;
};

void DrawLong(ChartRun& run, const SlotSymbols& y, MarkOutcome& outcome)
{
    // The long mark sits one pixel under the low and five pixels left of the slot; the short mark
    // sits 16 pixels above the high.
    run.markText(Canvas::Chart, y.n, colour::red, kLongGlyph + QString::number(y.L), y.X - 5,
                 run.PriceY(y.L) + 1);
    outcome.drawn = true;
}

void DrawShort(ChartRun& run, const SlotSymbols& y, MarkOutcome& outcome)
{
    run.markText(Canvas::Chart, y.n, colour::green, kShortGlyph + QString::number(y.H), y.X - 5,
                 run.PriceY(y.H) - 16);
    outcome.drawn = true;
}

// Fifteen-minute chart, main force and retail diverging.
void RuleSetA(ChartRun& run, const SlotSymbols& y, SlotRecord& slot, MarkOutcome& outcome)
{
    // Only slots up to 21 are considered, and only with a gap above 800 and a main volume above
    // 3000.
    if (!(y.gap > 800 && y.V > 3000 && y.n <= 21))
        return;
    const SlotRecord& s = slot;
    const double V = static_cast<double>(y.V);
    const double Vp = static_cast<double>(y.Vp);
    const bool edge = FirstOfSession(y.n) || SecondOfSession(y.n);
    const double pair = y.Dp + y.D;
    const std::int64_t prevSum = std::int64_t{y.O1} + y.C1;
    const std::int64_t twiceClose = 2 * std::int64_t{y.C};

    // Once the long condition holds, the function returns whatever the outcome, so the short side
    // is never tried for that slot.
    if (y.F > y.UT && y.D > 56 && y.pOC >= 0) {
        if (!(y.eye == 1 && y.mid < y.MA && y.C < y.UB))
            return;
        bool qualifies = false;
        if (FirstOfSession(y.n) && y.D > 62 && y.rr > 0.2)
            qualifies = true;
        if (SecondOfSession(y.n) && V > 0.4 * Vp && pair > 100 && y.K < 0.3)
            qualifies = true;
        if (!edge) {
            if (!(pair > 90))
                return;
            // The test is true when the previous slot's open-close midpoint lies above this close.
            // For example, O1 3500 and C1 3510 give 7010, which exceeds 2 × 3500.
            if (prevSum > twiceClose && y.Vp > y.V && !(pair > 120))
                return;
            if (y.pPrev < 0 && y.L <= y.LB && (V > 0.88 * Vp || y.V > y.AV))
                qualifies = true;
            if (y.pPrev >= 0 && y.pPrev < 0.3 && y.K < 0.2 && y.O2 >= y.C2 && y.gap > y.gapPrev && y.D > 60 &&
                (V > 0.6 * Vp || y.V > y.AV))
                qualifies = true;
        }
        if (qualifies) {
            slot.SignalDirection = 1;
            // The direction is set whenever the slot qualifies. A mark is drawn only on slot 1 or
            // after a slot without a signal, so consecutive qualifying slots show one mark.
            if (y.n == 1 || y.sigPrev == 0)
                DrawLong(run, y, outcome);
        }
        return;
    }

    // The short side mirrors the long one and also needs the slot's shortOpenNotLowest test.
    if (!(y.F < y.LT && y.D < 44 && s.shortOpenNotLowest() && y.pOC <= 0 && y.eye == -1 && y.mid > y.MA &&
          y.C > y.LB))
        return;
    bool qualifies = false;
    if (FirstOfSession(y.n) && y.D < 38 && y.rr > 0.2)
        qualifies = true;
    if (SecondOfSession(y.n) && V >= 0.4 * Vp && pair < 100 && y.K > -0.3)
        qualifies = true;
    if (!edge) {
        if (!(pair < 110))
            return;
        if (prevSum < twiceClose && y.Vp > y.V && !(pair < 80))
            return;
        if (y.pPrev > 0 && y.H >= y.UB && (V > 0.88 * Vp || y.V > y.AV))
            qualifies = true;
        if (y.pPrev <= 0 && y.pPrev > -0.3 && y.K > -0.2 && y.O2 <= y.C2 && y.gap > y.gapPrev && y.D < 40 &&
            (V > 0.6 * Vp || y.V > y.AV))
            qualifies = true;
    }
    if (qualifies) {
        slot.SignalDirection = -1;
        if (y.n == 1 || y.sigPrev == 0)
            DrawShort(run, y, outcome);
    }
}

// Fifteen-minute chart without divergence.
void RuleSetB(ChartRun& run, const SlotSymbols& y, SlotRecord& slot, MarkOutcome& outcome)
{
    const double V = static_cast<double>(y.V);
    const double pair = y.Dp + y.D;
    if (!FirstOfSession(y.n) && !SecondOfSession(y.n)) {
        // Middle slots need the two previous eyes at zero. Direction and mark are set together,
        // and only an opposite previous signal blocks them.
        if (!(y.eyePrev == 0 && y.eyePrev2 == 0 && V > 0.5 * static_cast<double>(y.Vp)))
            return;
        if (y.F > y.UT + 3 && y.K < 0.3 && y.C <= y.LB && pair > 100 && y.sigPrev != -1) {
            slot.SignalDirection = 1;
            DrawLong(run, y, outcome);
        }
        if (y.F < y.LT - 3 && y.K > -0.3 && y.C >= y.UB && pair < 100 && y.sigPrev != 1) {
            slot.SignalDirection = -1;
            DrawShort(run, y, outcome);
        }
        return;
    }
    // The first slots of a session draw without setting a direction.
    if (!(V > 2.0 * static_cast<double>(y.AV)))
        return;
    if (y.F > 65 && y.D > 62 && y.H <= y.LB && y.K < 0.3)
        DrawLong(run, y, outcome);
    if (y.F < 35 && y.D < 38 && y.L >= y.UB && y.K > -0.3)
        DrawShort(run, y, outcome);
}

// Twenty-three-day chart with divergence.
void RuleSetC(ChartRun& run, const SlotSymbols& y, SlotRecord& slot, MarkOutcome& outcome)
{
    // A mark needs n above 1. A mark in the same direction as the previous slot's signal is drawn
    // only when the previous close lies on the far side of this slot's midpoint.
    if (!(y.gap > 2500 && y.V > 30000))
        return;
    if (y.F >= 68 && y.D > 56) {
        if (y.C < y.LB3 && y.K <= 0.2 && y.C1 < y.LB3) {
            slot.SignalDirection = 1;
            if (y.n > 1 && (y.sigPrev == 0 || (y.sigPrev == 1 && y.C1 > y.mid)))
                DrawLong(run, y, outcome);
        }
        return;
    }
    if (y.F <= 32 && y.D < 44 && y.C > y.UB3 && y.K >= -0.2 && y.C1 > y.UB3) {
        slot.SignalDirection = -1;
        if (y.n > 1 && (y.sigPrev == 0 || (y.sigPrev == -1 && y.C1 < y.mid)))
            DrawShort(run, y, outcome);
    }
}

// Twenty-three-day chart without divergence.
void RuleSetD(ChartRun& run, const SlotSymbols& y, SlotRecord& slot, MarkOutcome& outcome)
{
    if (!(y.gap > 2500))
        return;
    // The direction is set from the range and body alone. The mark also needs the close at or
    // under the lower band and the low down to halfway between LB and LBx: with LB 3400 and LBx
    // 3360, a low of 3380 or less.
    if (y.F >= 65 && y.mid < y.LB && y.pLH > 1.5 && y.pOC < -1) {
        slot.SignalDirection = 1;
        if (y.C <= y.LB && y.L <= (static_cast<double>(y.LB) + y.LBx) / 2.0)
            DrawLong(run, y, outcome);
    }
    if (y.F <= 35 && y.mid > y.UB && y.pLH > 2.0 && y.pOC > 1) {
        slot.SignalDirection = -1;
        if (y.C >= y.UB && y.H >= (static_cast<double>(y.UB) + y.UBx) / 2.0)
            DrawShort(run, y, outcome);
    }
}

} // namespace

bool RunLongShortMarks(ChartRun& run, int n)
{
    return RunLongShortMarks(run, ComputeSlotSymbols(run, n));
}

bool RunLongShortMarks(ChartRun& run, const SlotSymbols& y)
{
    SlotRecord& slot = run.table()[y.n];
    MarkOutcome outcome;
    // Any other chart kind sets no direction and returns false.
    if (run.kind() == ChartKind::FifteenMinute) {
        if (y.dv)
            RuleSetA(run, y, slot, outcome);
        else
            RuleSetB(run, y, slot, outcome);
    } else if (run.kind() == ChartKind::TwentyThreeDay) {
        if (y.dv)
            RuleSetC(run, y, slot, outcome);
        else
            RuleSetD(run, y, slot, outcome);
    }
    return outcome.drawn;
}

} // namespace orvandel::engine
