#pragma once

#include "engine/Analysis.h"
#include "engine/SlotMeasures.h"

#include <optional>

namespace orvandel::engine {

// The eye of a candle's body: on a slot where the main force and retail diverge strongly (gap
// and volume above 0.6 of the typical), 1 when the main force buys and the body's middle is not
// above the upper band, −1 when it sells and the middle is not below the lower band (any middle
// on the first slot of a session); 0 otherwise.
int DecideEye(const SlotRecord& slot, int n);

// The main volume is above the chart's typical volume: a dot on the body.
bool HasHeavyVolume(const SlotRecord& slot);

// 针: a long upper shadow reaching over the upper band (NeedleTop) or a long lower one under the
// lower band (NeedleBottom), against the blended value and without an eye here or before.
std::optional<Mark> DecideNeedle(const SlotMeasures& y);

// 突: at least 2.5 times the typical volume moving away from the middle of the band, the close
// still inside the band, with the main force's counts and eye agreeing.
std::optional<Mark> DecideBreakout(const SlotMeasures& y, const SlotRecord& slot);

// 1 for a bottom, −1 for a top, 0 otherwise: three slots closing beyond the same band in the
// same direction while the main force turns against it; slots 1 and 2 never turn.
int TurningPointTest(const SlotTable& table, int n);

// ★: the main force turning its net the other way at a band, with retail against it.
std::optional<Mark> DecideStar(const SlotMeasures& y, const SlotRecord& slot, const SlotRecord& previous);

// True when the four main-force counts of slot n are nearly equal.
bool BalanceTest(const SlotTable& table, int n);

// The pattern marks of slot n: needle, breakout, turning point, star and balance on the
// fifteen-minute chart, the turning point alone on the day chart.
MarkSet DecidePatternMarks(ChartKind kind, const SlotMeasures& y, const SlotTable& table);

} // namespace orvandel::engine
