/*
 * Turns a chart reply into what the window shows: AnalyseChart runs first, then each analysed slot
 * gets a value box, then a complete analysis gets its display list. Without a previous state,
 * analysis starts from a fresh state of the requested kind.
 */
#include "engine/drawing/ChartEngine.h"

#include "engine/Numeric.h"
#include "engine/drawing/ChartDrawing.h"
#include "engine/drawing/Colours.h"

namespace orvandel::engine {

ValueBox ValueBoxFor(double value)
{
    // A value of exactly 55 or exactly 40 gets the grey box with no text.
    if (value > 55.0)
        return {true, FormatOneDecimal(value), colour::red};
    if (value < 40.0)
        return {true, FormatOneDecimal(value), colour::green};
    return {true, QString(), colour::grey};
}

ChartResult RunChart(const QJsonObject& reply, ChartKind kind, const AnalysisSettings& settings,
                     const ChartState& previous)
{
    ChartResult result(AnalyseChart(reply, kind, settings, previous));
    for (int n = 1; n <= kSlotCount; ++n) {
        const SlotAnalysis& slot = result.slot(n);
        if (slot.analysed)
            result.boxes[static_cast<std::size_t>(n - 1)] = ValueBoxFor(slot.blendedValue);
    }
    if (result.complete())
        result.displayList = DrawChart(result, settings);
    return result;
}

ChartResult RunChart(const QJsonObject& reply, ChartKind kind, const AnalysisSettings& settings)
{
    ChartState state;
    state.kind = kind;
    return RunChart(reply, kind, settings, state);
}

} // namespace orvandel::engine
