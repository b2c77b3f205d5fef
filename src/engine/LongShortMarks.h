#pragma once

namespace orvandel::engine {

class ChartRun;

// Decides the 多/空 signal of slot n, sets its SignalDirection and draws the mark. Returns true
// when a mark was drawn (which suppresses the slot's high, low and close labels).
bool RunLongShortMarks(ChartRun& run, int n);

} // namespace orvandel::engine
