/*
 * Draws the pattern glyphs of one slot onto the chart canvas of a ChartRun, each rule reading the
 * slot's SlotSymbols and the slot table and calling markText or halfEllipse itself. The int
 * overload of RunPatternMarks computes the symbols and forwards. The other runs needle and
 * breakout on the fifteen-minute chart, the turning point on both kinds, then star and balance on
 * the fifteen-minute chart. The balance glyph uses the font colour left by earlier glyphs, so the
 * colour is reset once the slot is done.
 */
#include "engine/PatternMarks.h"

#include "engine/ChartRun.h"
#include "engine/Numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvandel::engine {

int TurningPointTest(const SlotTable& table, int n)
{
    if (n <= 2)
        return 0;
    const SlotRecord& s = table[n];
    const SlotRecord& s1 = table.at(n - 1);
    const SlotRecord& s2 = table.at(n - 2);
    // The retail net of this slot weighs 1.5 (truncated toward zero) against the plain
    // main-minus-retail of the slot before; their difference must move by at least 5% of this
    // slot's main volume against the price run.
    const double x1 = static_cast<double>(s.mainNet) - Trunc(1.5 * s.retailNet);
    const double x2 = static_cast<double>(s1.mainNet) - s1.retailNet;
    const double MV = s.mainVolume;
    const double vsum = static_cast<double>(s2.mainVolume) + s1.mainVolume;
    double p1 = 0.0;
    double p2 = 0.0;
    // Without a positive open two slots back or a positive low here, both percentages stay 0 and
    // common fails, which also keeps the divisions off zero; an open of 1000 two back and a close
    // of 1006 give p1 = 0.6.
    if (s2.open > 0 && s.low > 0) {
        p1 = std::abs(static_cast<double>(s2.open) - s.close) * 100.0 / s2.open;
        p2 = (static_cast<double>(s.high) - s.low) * 100.0 / s.low;
    }
    const double D = s.slotValue;
    const double D1 = s1.slotValue;
    const double AV = s.typicalVolume;
    const bool common = p2 > 0.32 && p1 > 0.56 && MV > 0.25 * vsum && vsum > MV && MV < 2.5 * AV;
    // A top needs three slots closing up and beyond the upper band, and a slot value under 60 that
    // is falling or opens at the band.
    if (common && s2.close > s2.open && s2.close >= s2.upperBand && s1.close > s1.open &&
        s1.close > s1.upperBand && s.close >= s.open && s.close >= s.upperBand && x1 - x2 <= -0.05 * MV &&
        D < 60 && (D < D1 || s.open >= s.upperBand))
        return -1;
    if (common && s2.close < s2.open && s2.close <= s2.lowerBand && s1.close < s1.open &&
        s1.close < s1.lowerBand && s.close <= s.open && s.close <= s.lowerBand && x1 - x2 >= 0.05 * MV &&
        D > 40 && (D > D1 || s.open <= s.lowerBand))
        return 1;
    return 0;
}

bool BalanceTest(const SlotTable& table, int n)
{
    const SlotRecord& s = table[n];
    const std::int64_t counts[4] = {s.mainLongOpen, s.mainLongClose, s.mainShortOpen, s.mainShortClose};
    // The mean is truncated toward zero; m > 200 also keeps the divisions by m off zero.
    const std::int64_t m = (counts[0] + counts[1] + counts[2] + counts[3]) / 4;
    if (!(m > 200 && std::abs(static_cast<double>(s.mainNet)) / static_cast<double>(m) < 0.1))
        return false;
    double squares = 0.0;
    for (const std::int64_t c : counts) {
        const double d = static_cast<double>(c - m);
        squares += d * d;
    }
    // Population deviation, truncated: counts 1000, 1050, 980, 1010 give m = 1010 and squares
    // 2600, sqrt(650) ≈ 25.5 becomes 25, and 25 / 1010 ≈ 0.025 passes.
    const std::int64_t sd = Trunc(std::sqrt(squares / 4.0));
    return static_cast<double>(sd) / static_cast<double>(m) < 0.1;
}

namespace {

void NeedleMark(ChartRun& run, const SlotSymbols& y, int yMid)
{
    // A low of zero or less would divide by zero in pHL.
    if (y.n == 1 || y.n == 9 || y.L <= 0)
        return;
    const double pHL = (static_cast<double>(y.H) - y.L) * 100.0 / y.L;
    if (y.UB < y.H && y.F < y.UT && pHL > 0.36 && y.eye != 1 && y.eyePrev != 1 &&
        ((std::abs(y.pOC) < 0.32 && y.K > 0.61) || (y.UB < y.O && y.C > y.UB && y.K > 0.45))) {
        run.markText(Canvas::Chart, y.n, colour::green, kNeedleGlyph, y.X - 15, yMid - 14);
        return;
    }
    if (y.LB > y.L && y.F > y.LT && pHL > 0.36 && y.eye != -1 && y.eyePrev != -1 &&
        ((std::abs(y.pOC) < 0.32 && y.K < -0.61) || (y.LB > y.O && y.C < y.LB && y.K < -0.45)))
        run.markText(Canvas::Chart, y.n, colour::red, kNeedleGlyph, y.X - 15, yMid + 14);
}

void BreakoutMark(ChartRun& run, const SlotSymbols& y, const SlotRecord& s, int yMid)
{
    // An upward breakout returns before the downward test, so at most one is drawn.
    const bool heavy = static_cast<double>(y.V) >= 2.5 * static_cast<double>(y.AV);
    if (heavy && y.pOC > 0.1 && y.C < 1.002 * y.UB && y.mid <= y.UB3 && y.D > 60 &&
        !s.shortOpenStrictlyLargest() && (y.eye == 1 || (y.eye == 0 && y.K < 0.1))) {
        run.markText(Canvas::Chart, y.n, colour::red, kBreakoutGlyph, y.X + 9, yMid);
        return;
    }
    if (heavy && y.pOC < -0.1 && y.C > 0.998 * y.LB && y.mid >= y.LB3 && y.D < 40 &&
        !s.longOpenStrictlyLargest() && (y.eye == -1 || (y.eye == 0 && y.K > -0.1)))
        run.markText(Canvas::Chart, y.n, colour::green, kBreakoutGlyph, y.X + 9, yMid - 3);
}

void TurningPointMark(ChartRun& run, const SlotSymbols& y)
{
    const int result = TurningPointTest(run.table(), y.n);
    if (result == 1) {
        // An 18 by 10 pixel half-ellipse centred on the low's row for a bottom, the high's for a
        // top.
        const int cy = run.PriceY(y.L);
        run.halfEllipse(Canvas::Chart, y.n, y.X - 9, cy - 5, y.X + 9, cy + 5, colour::red, colour::yellow, 1);
    } else if (result == -1) {
        const int cy = run.PriceY(y.H);
        run.halfEllipse(Canvas::Chart, y.n, y.X - 9, cy - 5, y.X + 9, cy + 5, colour::green, colour::lime,
                        -1);
    }
}

bool SameStrictSign(std::int32_t a, std::int32_t b)
{
    return (a > 0 && b > 0) || (a < 0 && b < 0);
}

void StarMark(ChartRun& run, const SlotSymbols& y, const SlotRecord& s, int yMid)
{
    if (y.n < 2)
        return;
    const std::int32_t MN = s.mainNet;
    const std::int32_t RN = s.retailNet;
    const std::int32_t MN1 = run.table().at(y.n - 1).mainNet;
    const std::int32_t mx = s.largestMainCount();
    // A zero net on either side counts as opposed.
    const bool opposed = !SameStrictSign(MN, RN);
    if (y.C <= y.LB && y.K < 0.2 && opposed && (s.mainLongOpen == mx || s.mainShortClose == mx) && MN > MN1 &&
        y.D > 54) {
        run.markText(Canvas::Chart, y.n, colour::red, kStarGlyph, y.X + 8, yMid - 3);
        return;
    }
    if (y.C >= y.UB && y.K > -0.2 && opposed && (s.mainShortOpen == mx || s.mainLongClose == mx) &&
        MN < MN1 && y.D < 46)
        run.markText(Canvas::Chart, y.n, colour::green, kStarGlyph, y.X - 17, yMid - 3);
}

} // namespace

void RunPatternMarks(ChartRun& run, int n)
{
    RunPatternMarks(run, ComputeSlotSymbols(run, n));
}

void RunPatternMarks(ChartRun& run, const SlotSymbols& y)
{
    const int n = y.n;
    const SlotRecord& s = run.table()[n];
    // Pixel rows are summed in 64 bits so the sum cannot overflow before halving.
    const int yMid = Wrap32((std::int64_t{run.PriceY(y.L)} + run.PriceY(y.H)) / 2);
    const int yTop = run.PriceY(std::max(y.O, y.C));
    // The day chart shows only turning points.
    const bool fifteenMinute = run.kind() == ChartKind::FifteenMinute;
    if (fifteenMinute) {
        NeedleMark(run, y, yMid);
        BreakoutMark(run, y, s, yMid);
    }
    TurningPointMark(run, y);
    if (fifteenMinute) {
        StarMark(run, y, s, yMid);
        // The BalanceMark takes the colour of the slot's last glyph (black when it has none).
        if (BalanceTest(run.table(), n))
            run.plainText(Canvas::Chart, n, kBalanceGlyph, y.X + 7, yTop - 2);
    }
    // A later slot without glyphs of its own then prints its balance glyph in black.
    run.fontColour = colour::black;
}

} // namespace orvandel::engine
