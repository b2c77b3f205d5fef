#pragma once

#include "engine/Analysis.h"
#include "engine/drawing/Colours.h"
#include "engine/drawing/DisplayList.h"

#include <QJsonObject>
#include <QRgb>
#include <QString>

#include <array>

namespace orvandel::engine {

// The long/short value box under a slot.
struct ValueBox
{
    bool touched = false; // false: the analysis never reached the slot, the box keeps its reset look
    QString text;
    QRgb colour = colour::grey;
};

// One chart as the window shows it: the analysis, the value boxes and the display list that
// draws both images. A chart whose analysis stopped at a fault draws nothing.
struct ChartResult : ChartAnalysis
{
    ChartResult() = default;
    explicit ChartResult(ChartAnalysis analysis) : ChartAnalysis(std::move(analysis)) {}

    std::array<ValueBox, kSlotCount> boxes;
    DisplayList displayList;
};

// The text and colour of a value box: one decimal in red above 55, in green below 40, and an empty
// grey box in between.
ValueBox ValueBoxFor(double value);

// Analyses a chart reply and draws it (see AnalyseChart).
ChartResult RunChart(const QJsonObject& reply, ChartKind kind, const AnalysisSettings& settings,
                     const ChartState& previous);
ChartResult RunChart(const QJsonObject& reply, ChartKind kind,
                     const AnalysisSettings& settings = AnalysisSettings{});

} // namespace orvandel::engine
