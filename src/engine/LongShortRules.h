#pragma once

#include "engine/Analysis.h"
#include "engine/SlotMeasures.h"

namespace orvandel::engine {

// The outcome of the 多/空 rules for a slot: the direction they set (which the next slot reads,
// and which is set even where no mark shows, for example when the slot before already pointed
// the same way) and the Long or Short mark to show.
struct LongShortDecision
{
    int signal = 0; // 1 long, −1 short
    MarkSet marks;  // Mark::Long and/or Mark::Short
};

// Four rule sets: the fifteen-minute chart with the main force and retail diverging, or not, and
// the same for the day chart.
LongShortDecision DecideLongShort(ChartKind kind, const SlotMeasures& y, const SlotRecord& slot);

} // namespace orvandel::engine
