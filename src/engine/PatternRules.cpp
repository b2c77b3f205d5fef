/*
 * Decides, without drawing, which pattern marks a slot gets, returning each as a Mark so
 * DecidePatternMarks can collect them in a MarkSet. The rules read the slot's SlotMeasures and the
 * slot table, and DecidePatternMarks applies them in a fixed order, giving the day chart the
 * turning point alone. DecideEye and HasHeavyVolume read one SlotRecord only.
 */
#include "engine/PatternRules.h"

#include "engine/Numeric.h"

#include <cmath>
#include <cstdlib>

namespace orvandel::engine {

int DecideEye(const SlotRecord& slot, int n)
{
    if (!slot.divergence())
        return 0;
    const std::int64_t gap = slot.gap();
    const std::int64_t volume = slot.mainCountSum();
    // Both the gap's magnitude and the main volume must exceed 0.6 of their typical values: with a
    // typical gap of 1000, a gap of −700 passes since 700 > 600.
    if (!(std::abs(static_cast<double>(gap)) > 0.6 * slot.typicalGap &&
          static_cast<double>(volume) > 0.6 * slot.typicalVolume))
        return 0;
    // Body middle, halved toward zero in 64 bits; a negative gap needs it at or above the lower
    // band and a positive one at or below the upper band, except on a session's first slot.
    const std::int64_t middle = (std::int64_t{slot.open} + slot.close) / 2;
    if (gap < 0 && (FirstOfSession(n) || middle >= slot.lowerBand))
        return -1;
    if (gap > 0 && (FirstOfSession(n) || middle <= slot.upperBand))
        return 1;
    return 0;
}

bool HasHeavyVolume(const SlotRecord& slot)
{
    return slot.mainCountSum() > slot.typicalVolume;
}

std::optional<Mark> DecideNeedle(const SlotMeasures& y)
{
    // Skips each session's first slot; a low of zero or less would divide by zero in pHL.
    if (FirstOfSession(y.n) || y.L <= 0)
        return std::nullopt;
    const double pHL = (static_cast<double>(y.H) - y.L) * 100.0 / y.L;
    if (y.UB < y.H && y.F < y.UT && pHL > 0.36 && y.eye != 1 && y.eyePrev != 1 &&
        ((std::abs(y.pOC) < 0.32 && y.K > 0.61) || (y.UB < y.O && y.C > y.UB && y.K > 0.45)))
        return Mark::NeedleTop;
    if (y.LB > y.L && y.F > y.LT && pHL > 0.36 && y.eye != -1 && y.eyePrev != -1 &&
        ((std::abs(y.pOC) < 0.32 && y.K < -0.61) || (y.LB > y.O && y.C < y.LB && y.K < -0.45)))
        return Mark::NeedleBottom;
    return std::nullopt;
}

std::optional<Mark> DecideBreakout(const SlotMeasures& y, const SlotRecord& s)
{
    const bool heavy = static_cast<double>(y.V) >= 2.5 * static_cast<double>(y.AV);
    // The close may sit at most 0.2% beyond the band it nears and the candle's middle must not
    // pass the third-of-band level, with the price already moving over 0.1% that way.
    if (heavy && y.pOC > 0.1 && y.C < 1.002 * y.UB && y.mid <= y.UB3 && y.D > 60 &&
        !s.shortOpenStrictlyLargest() && (y.eye == 1 || (y.eye == 0 && y.K < 0.1)))
        return Mark::BreakoutUp;
    if (heavy && y.pOC < -0.1 && y.C > 0.998 * y.LB && y.mid >= y.LB3 && y.D < 40 &&
        !s.longOpenStrictlyLargest() && (y.eye == -1 || (y.eye == 0 && y.K > -0.1)))
        return Mark::BreakoutDown;
    return std::nullopt;
}

int TurningPointTest(const SlotTable& table, int n)
{
    if (n <= 2)
        return 0;
    const SlotRecord& s = table[n];
    const SlotRecord& s1 = table.at(n - 1);
    const SlotRecord& s2 = table.at(n - 2);
    const double x1 = static_cast<double>(s.mainNet) - Trunc(1.5 * s.retailNet);
    const double x2 = static_cast<double>(s1.mainNet) - s1.retailNet;
    const double MV = s.mainVolume;
    const double vsum = static_cast<double>(s2.mainVolume) + s1.mainVolume;
    double p1 = 0.0;
    double p2 = 0.0;
    // Without a positive open two slots back or a positive low here, p1 and p2 stay 0 and common
    // fails.
    if (s2.open > 0 && s.low > 0) {
        p1 = std::abs(static_cast<double>(s2.open) - s.close) * 100.0 / s2.open;
        p2 = (static_cast<double>(s.high) - s.low) * 100.0 / s.low;
    }
    const double D = s.slotValue;
    const double D1 = s1.slotValue;
    const double AV = s.typicalVolume;
    const bool common = p2 > 0.32 && p1 > 0.56 && MV > 0.25 * vsum && vsum > MV && MV < 2.5 * AV;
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

namespace {

bool SameStrictSign(std::int32_t a, std::int32_t b)
{
    return (a > 0 && b > 0) || (a < 0 && b < 0);
}

} // namespace

std::optional<Mark> DecideStar(const SlotMeasures& y, const SlotRecord& s, const SlotRecord& previous)
{
    if (y.n < 2)
        return std::nullopt;
    const std::int32_t MN = s.mainNet;
    const std::int32_t MN1 = previous.mainNet;
    const std::int32_t mx = s.largestMainCount();
    const bool opposed = !SameStrictSign(MN, s.retailNet);
    // A long star needs the close at or below the lower band, the largest main count a long open
    // or short close, a main net above the slot before's, and a slot value over 54.
    if (y.C <= y.LB && y.K < 0.2 && opposed && (s.mainLongOpen == mx || s.mainShortClose == mx) && MN > MN1 &&
        y.D > 54)
        return Mark::StarLong;
    if (y.C >= y.UB && y.K > -0.2 && opposed && (s.mainShortOpen == mx || s.mainLongClose == mx) &&
        MN < MN1 && y.D < 46)
        return Mark::StarShort;
    return std::nullopt;
}

bool BalanceTest(const SlotTable& table, int n)
{
    const SlotRecord& s = table[n];
    const std::int64_t counts[4] = {s.mainLongOpen, s.mainLongClose, s.mainShortOpen, s.mainShortClose};
    const std::int64_t m = (counts[0] + counts[1] + counts[2] + counts[3]) / 4;
    if (!(m > 200 && std::abs(static_cast<double>(s.mainNet)) / static_cast<double>(m) < 0.1))
        return false;
    double squares = 0.0;
    for (const std::int64_t c : counts) {
        const double d = static_cast<double>(c - m);
        squares += d * d;
    }
    // Truncated population deviation, compared with the truncated mean like the net above.
    const std::int64_t sd = Trunc(std::sqrt(squares / 4.0));
    return static_cast<double>(sd) / static_cast<double>(m) < 0.1;
}

MarkSet DecidePatternMarks(ChartKind kind, const SlotMeasures& y, const SlotTable& table)
{
    MarkSet marks;
    // The slot before is fetched through at() even on slot 1, where DecideStar returns nothing.
    const SlotRecord& s = table[y.n];
    const bool fifteenMinute = kind == ChartKind::FifteenMinute;
    if (fifteenMinute) {
        if (const auto needle = DecideNeedle(y))
            marks.add(*needle);
        if (const auto breakout = DecideBreakout(y, s))
            marks.add(*breakout);
    }
    // Runs on both chart kinds; 1 maps to a bottom and −1 to a top.
    const int turn = TurningPointTest(table, y.n);
    if (turn == 1)
        marks.add(Mark::TurningBottom);
    else if (turn == -1)
        marks.add(Mark::TurningTop);
    if (fifteenMinute) {
        if (const auto star = DecideStar(y, s, table.at(y.n - 1)))
            marks.add(*star);
        if (BalanceTest(table, y.n))
            marks.add(Mark::Balance);
    }
    return marks;
}

} // namespace orvandel::engine
