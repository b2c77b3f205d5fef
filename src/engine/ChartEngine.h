#pragma once

#include "engine/DisplayList.h"
#include "engine/SlotTable.h"
#include "engine/SubItemTables.h"

#include <QJsonObject>
#include <QRgb>
#include <QString>

#include <array>

namespace orvandel::engine {

// The alert settings a chart run depends on, passed in explicitly: the engine sits below the
// settings module and never reads the process-wide values itself.
struct AnalysisSettings
{
    double upperThreshold = 65.0; // of the fifteen-minute chart
    double lowerThreshold = 35.0;
    bool longShortAlertsOn = true;

    // The thresholds that belong to a signal frequency.
    static AnalysisSettings ForFrequency(int frequency, bool longShortAlertsOn = true);

    // Upper and lower thresholds of the blended value for a chart kind.
    double upperFor(ChartKind kind) const { return kind == ChartKind::TwentyThreeDay ? 68.0 : upperThreshold; }
    double lowerFor(ChartKind kind) const { return kind == ChartKind::TwentyThreeDay ? 32.0 : lowerThreshold; }
};

// The long/short value box under a slot.
struct ValueBox
{
    bool touched = false; // false: the run never reached the slot, the box keeps its reset look
    QString text;
    QRgb colour = colour::grey;
};

// Everything one chart run produces. A run that meets an unreadable part of the reply stops
// there: what it produced before stays, and `stoppedAtFault` says so.
struct ChartResult
{
    SlotTable table;
    BandWindow bandWindow;
    ChartState state;
    SubItemTable mainTable;
    SubItemTable retailTable;
    std::array<QString, kSlotCount> slotLabels; // captions of the value strip's slot labels
    std::array<ValueBox, kSlotCount> boxes;
    std::array<bool, kSlotCount> hasEntry{}; // the slot's k entry was drawn
    DisplayList displayList;

    int tablesFilled = 0;        // slots that FillSubItemTables completed in both tables
    int mainColumnsFilled = 0;   // main-force columns it filled: one more when a slot's retail items fail
    bool seriesRendered = false; // SubItemTables succeeded and the series part ran
    bool stoppedAtFault = false;
    QString fault; // why the run stopped, for tests and tools; the window shows none of it
};

// Runs one chart reply (the object with `d`, `k`, `b` and, for the fifteen-minute chart,
// `div`) through the engine. `previous` is the chart's state before the run (the window's
// reset sets its scale to 1); the change versus open carries over when the reply has no
// positive close.
ChartResult RunChart(const QJsonObject& reply, ChartKind kind, const AnalysisSettings& settings,
                           const ChartState& previous);
ChartResult RunChart(const QJsonObject& reply, ChartKind kind,
                           const AnalysisSettings& settings = AnalysisSettings{});

} // namespace orvandel::engine
