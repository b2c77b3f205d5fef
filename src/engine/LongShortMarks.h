#pragma once

namespace orvandel::engine {

class ChartRun;
struct SlotSymbols;

// Decides the 多/空 signal of a slot, sets its SignalDirection and draws the mark. Returns true
// when a mark was drawn (which suppresses the slot's high, low and close labels).
bool RunLongShortMarks(ChartRun& run, const SlotSymbols& symbols);
bool RunLongShortMarks(ChartRun& run, int n);

} // namespace orvandel::engine
