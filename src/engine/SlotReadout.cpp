/*
 * Turns one slot of a finished chart analysis into a readout for display. ReadSlot copies the
 * slot's prices and nets from the slot table, its caption from the slot labels, and its long/short
 * value and marks from the slot's analysis; ReadoutLine then formats all of that as one line.
 * NearestAnalysedSlot and StepAnalysedSlot move a selection among the slots the analysis reached.
 * Every lookup first passes the same bounds-and-analysed check, so a slot number outside
 * 1..kSlotCount never indexes anything.
 */
#include "engine/SlotReadout.h"

#include <cstdlib>
#include <utility>

namespace orvandel::engine {
namespace {

// Builds the rule text behind the 多 and 空 marks: the chart word follows the chart kind, and the
// second phrase follows whether the slot's two sides diverged.
QString longShortRule(ChartKind kind, bool diverging)
{
    const QString chart =
        kind == ChartKind::FifteenMinute ? QStringLiteral("15分钟") : QStringLiteral("日线");
    return chart + (diverging ? QStringLiteral("主力与散户背离") : QStringLiteral("主力与散户同向"));
}

bool analysed(const ChartAnalysis& analysis, int n)
{
    // The range test runs first, so analysis.slot is never asked for a slot outside 1..kSlotCount.
    return n >= 1 && n <= kSlotCount && analysis.slot(n).analysed;
}

} // namespace

QStringList ExplainMarks(ChartKind kind, const SlotAnalysis& slot)
{
    // Texts come out in the order of this table, and a slot with no marks yields an empty list.
    const std::pair<Mark, QString> words[] = {
        {Mark::Long, QStringLiteral("多: ") + longShortRule(kind, slot.diverging)},
        {Mark::Short, QStringLiteral("空: ") + longShortRule(kind, slot.diverging)},
        {Mark::LongEye, QStringLiteral("分歧多: 主力买入、散户卖出")},
        {Mark::ShortEye, QStringLiteral("分歧空: 主力卖出、散户买入")},
        {Mark::HeavyVolume, QStringLiteral("放量: 主力量超过常量")},
        {Mark::NeedleBottom, QStringLiteral("针: 探底针")},
        {Mark::NeedleTop, QStringLiteral("针: 避雷针")},
        {Mark::BreakoutUp, QStringLiteral("突: 放量向上突破")},
        {Mark::BreakoutDown, QStringLiteral("突: 放量向下突破")},
        {Mark::TurningBottom, QStringLiteral("拐: 上拐")},
        {Mark::TurningTop, QStringLiteral("拐: 下拐")},
        {Mark::StarLong, QStringLiteral("★: 主力在轨道处转多")},
        {Mark::StarShort, QStringLiteral("★: 主力在轨道处转空")},
        {Mark::Balance, QStringLiteral("≡: 主力四项均衡")},
    };
    QStringList out;
    for (const auto& [mark, text] : words) {
        if (slot.marks.has(mark))
            out << text;
    }
    return out;
}

std::optional<SlotReadout> ReadSlot(const ChartAnalysis& analysis, int n)
{
    if (!analysed(analysis, n))
        return std::nullopt;
    const SlotRecord& record = analysis.table[n];
    const SlotAnalysis& slot = analysis.slot(n);
    SlotReadout r;
    r.slot = n;
    // slotLabels is indexed from 0, while the table and the analysis are indexed by slot number,
    // hence n − 1.
    r.caption = analysis.slotLabels[static_cast<std::size_t>(n - 1)];
    r.open = record.open;
    r.high = record.high;
    r.low = record.low;
    r.close = record.close;
    r.mainNet = record.mainNet;
    r.retailNet = record.retailNet;
    r.value = slot.blendedValue;
    r.marks = ExplainMarks(analysis.kind(), slot);
    return r;
}

QString ReadoutLine(const SlotReadout& r)
{
    QString line = QStringLiteral("%1  开%2 高%3 低%4 收%5  主力净量%6 散户净量%7  多空值%8")
                       .arg(r.caption)
                       .arg(r.open)
                       .arg(r.high)
                       .arg(r.low)
                       .arg(r.close)
                       .arg(r.mainNet)
                       .arg(r.retailNet)
                       .arg(r.value, 0, 'f', 1);
    if (!r.marks.isEmpty())
        line += QStringLiteral("  ") + r.marks.join(QStringLiteral("；"));
    return line;
}

int NearestAnalysedSlot(const ChartAnalysis& analysis, int n)
{
    int best = 0;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        // Strict < keeps the earlier slot on a tie: with slots 3 and 7 analysed and n = 5, both
        // lie 2 away and 3 is kept.
        if (analysed(analysis, slot) && (best == 0 || std::abs(slot - n) < std::abs(best - n)))
            best = slot;
    }
    return best;
}

int StepAnalysedSlot(const ChartAnalysis& analysis, int n, int step)
{
    // The search starts one step past n and stops at either end of the chart; when nothing
    // analysed lies that way, n comes back unchanged.
    for (int slot = n + step; slot >= 1 && slot <= kSlotCount; slot += step) {
        if (analysed(analysis, slot))
            return slot;
    }
    return n;
}

} // namespace orvandel::engine
