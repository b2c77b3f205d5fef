#pragma once

// What one slot of an analysed chart says, in words a trader reads: its prices, the two nets,
// the long/short value and each mark with the rule that set it. The chart window shows it for
// the slot the user steps to.

#include "engine/Analysis.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace orvandel::engine {

struct SlotReadout
{
    int slot = 0;
    QString caption; // the slot's label: its time, or the day on the 23-day chart
    std::int32_t open = 0;
    std::int32_t high = 0;
    std::int32_t low = 0;
    std::int32_t close = 0;
    std::int32_t mainNet = 0;
    std::int32_t retailNet = 0;
    double value = 0.0; // the long/short value under the slot
    QStringList marks;  // "多: 15分钟主力与散户背离", "针: 探底针", …
};

// The marks of a slot, each with the rule that set it, in the order the chart draws them.
QStringList ExplainMarks(ChartKind kind, const SlotAnalysis& slot);

// Slot n of the analysis, or nothing when the analysis did not reach it.
std::optional<SlotReadout> ReadSlot(const ChartAnalysis& analysis, int n);

// One line: "21:30  开1268 高1270 低1262 收1265  主力净量-890 散户净量441  多空值55.1  多: …；针: …".
QString ReadoutLine(const SlotReadout& readout);

// The analysed slot nearest to slot n (ties go to the earlier one), or 0 when no slot was analysed.
int NearestAnalysedSlot(const ChartAnalysis& analysis, int n);
// The next analysed slot after n in direction step (+1 or −1), or n itself at the end.
int StepAnalysedSlot(const ChartAnalysis& analysis, int n, int step);

} // namespace orvandel::engine
