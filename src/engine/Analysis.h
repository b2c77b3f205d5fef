#pragma once

// The analysis of one chart reply: what the engine decides, before anything is drawn. The chart
// window draws it, the render tool prints it, and the stand-in service reads its signals from it;
// none of that needs a picture, so this part of the engine uses Qt Core only.

#include "engine/BlendedValue.h"
#include "engine/Constants.h"
#include "engine/SlotTable.h"
#include "engine/SubItemTables.h"
#include "protocol/AlertThresholds.h"

#include <QJsonObject>
#include <QString>

#include <array>
#include <cstdint>
#include <initializer_list>

namespace orvandel::engine {

// The alert settings a chart analysis depends on, passed in explicitly: the engine sits below
// the settings module and never reads the user's settings itself.
struct AnalysisSettings
{
    // Of the fifteen-minute chart; the defaults are those of the highest frequency.
    double upperThreshold = protocol::ThresholdsForFrequency(3).upper;
    double lowerThreshold = protocol::ThresholdsForFrequency(3).lower;
    bool longShortAlertsOn = true; // off: the 多 and 空 glyphs are left out of the drawing

    // The thresholds that belong to a signal frequency.
    static AnalysisSettings ForFrequency(int frequency, bool longShortAlertsOn = true);

    // Upper and lower thresholds of the blended value for a chart kind; the day chart's are fixed.
    double upperFor(ChartKind kind) const
    {
        return kind == ChartKind::TwentyThreeDay ? 68.0 : upperThreshold;
    }
    double lowerFor(ChartKind kind) const
    {
        return kind == ChartKind::TwentyThreeDay ? 32.0 : lowerThreshold;
    }
};

// The marks a slot can carry. Each is decided by one function (named beside it) and drawn by the
// drawing step; the day chart carries only the long/short marks, the eyes, the volume dots and
// the turning points.
enum class Mark : std::uint8_t
{
    Long,          // 多 and the low under the candle: DecideLongShort
    Short,         // 空 and the high over the candle: DecideLongShort
    LongEye,       // yellow eye on the body: the main force buys against retail: DecideEye
    ShortEye,      // lime eye on the body: the main force sells against retail: DecideEye
    HeavyVolume,   // black dot on the body: main volume above the typical: HasHeavyVolume
    NeedleTop,     // green 针 over the candle, a long upper shadow at the band: DecideNeedle
    NeedleBottom,  // red 针 under the candle, a long lower shadow at the band: DecideNeedle
    BreakoutUp,    // red 突, heavy volume breaking up: DecideBreakout
    BreakoutDown,  // green 突, heavy volume breaking down: DecideBreakout
    TurningBottom, // red bowl under the low: TurningPointTest
    TurningTop,    // green dome over the high: TurningPointTest
    StarLong,      // red ★: DecideStar
    StarShort,     // green ★: DecideStar
    Balance,       // ≡, the four main-force counts nearly equal: BalanceTest
};

// A set of marks, small enough to copy freely.
class MarkSet
{
public:
    MarkSet() = default;
    MarkSet(std::initializer_list<Mark> marks)
    {
        for (const Mark m : marks)
            add(m);
    }
    void add(Mark m) { bits_ |= bit(m); }
    bool has(Mark m) const { return (bits_ & bit(m)) != 0; }
    bool empty() const { return bits_ == 0; }
    bool operator==(const MarkSet&) const = default;

private:
    static std::uint32_t bit(Mark m) { return 1U << static_cast<unsigned>(m); }
    std::uint32_t bits_ = 0;
};

// What the analysis decided for one slot.
struct SlotAnalysis
{
    bool analysed = false; // the slot had prices, and the rules ran for it
    int signal = 0; // 1 long, −1 short: the long/short rules' direction, set even where no mark shows
    bool diverging = false;    // the main force and retail pulled apart: the rule set that decided 多/空
    int eye = 0;               // 1 LongEye, −1 ShortEye, 0 none
    double blendedValue = 0.0; // the value under the slot, two decimals
    BandLevels levels;         // the band's extended and third levels
    double skew = 0.0;         // shadow skew of the candle
    MarkSet marks;
};

// Values of the whole chart that its slots are measured against.
struct ChartReferences
{
    std::int32_t typicalVolume = 0;  // from `div`, or the trimmed mean of the main volumes
    std::int32_t typicalGap = 0;     // from `div` × 80, or the trimmed mean of |main net − retail net|
    std::int64_t netRange = 1;       // the largest |net| of either side: full height of the net lines
    std::int64_t volumeRange = 1000; // full height of the volume bars
    std::int64_t largestVolume = 0;  // the largest |main volume|, labelled on its bar
    std::int32_t highestHigh = 0;
    std::int32_t lowestLow = 0;
    std::int32_t lastClose = 0;     // of the last slot with a positive close
    std::int64_t extremeGap = 0;    // the main net − retail net of largest magnitude
    std::int32_t extremeVolume = 0; // the main volume of largest magnitude
};

// Everything the analysis of one chart reply produces. An analysis that meets an unreadable part
// of the reply stops there: what it produced before stays, and `stoppedAtFault` says so.
struct ChartAnalysis
{
    SlotTable table;
    BandWindow bandWindow;
    ChartState state;
    ChartReferences references;
    SubItemTable mainTable;
    SubItemTable retailTable;
    std::array<QString, kSlotCount> slotLabels;   // captions of the value strip's slot labels
    std::array<SlotAnalysis, kSlotCount> perSlot; // slot 1 first; see slot(n)

    int tablesFilled = 0;        // slots that FillSubItemTables completed in both tables
    int mainColumnsFilled = 0;   // main-force columns it filled: one more when a slot's retail items fail
    bool seriesAnalysed = false; // the tables were complete and the prices part ran
    bool stoppedAtFault = false;
    QString fault; // why the analysis stopped, for tests and tools; the window shows none of it

    ChartKind kind() const { return state.kind; }
    // Slot n, 1..23.
    const SlotAnalysis& slot(int n) const { return perSlot[static_cast<std::size_t>(n - 1)]; }
    SlotAnalysis& slot(int n) { return perSlot[static_cast<std::size_t>(n - 1)]; }
    // The series was analysed to its end: there is a chart to draw.
    bool complete() const { return seriesAnalysed && !stoppedAtFault; }
};

// Analyses one chart reply (the object with `d`, `k`, `b` and, for the fifteen-minute chart,
// `div`). `previous` is the chart's state before (the window's reset sets its scale to 1); the
// change versus open carries over when the reply has no positive close. Each analysis starts from
// a fresh, zeroed slot table.
ChartAnalysis AnalyseChart(const QJsonObject& reply, ChartKind kind, const AnalysisSettings& settings,
                           const ChartState& previous);

// Pixels per price unit: the larger of the rise and fall from the base (at least 1 % of the
// base) reaches 86 pixels from the zero line, at most 3.5 pixels a unit.
double ComputeVerticalScale(std::int32_t base, std::int32_t highestHigh, std::int32_t lowestLow);

} // namespace orvandel::engine
