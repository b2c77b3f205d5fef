#pragma once

namespace orvandel::engine {

class ChartRun;
class SlotTable;
struct SlotSymbols;

// 1 for a bottom, −1 for a top, 0 otherwise; slots 1 and 2 never turn.
int TurningPointTest(const SlotTable& table, int n);

// True when the four main-force counts of slot n are nearly equal.
bool BalanceTest(const SlotTable& table, int n);

// NeedleMark, BreakoutMark, TurningPointMark, StarMark and BalanceMark of slot n, in that order.
void RunPatternMarks(ChartRun& run, int n);
void RunPatternMarks(ChartRun& run, const SlotSymbols& symbols);

} // namespace orvandel::engine
