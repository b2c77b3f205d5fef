#pragma once

// A chart whose slot table is set by hand, for driving the mark rules one condition at a time.

#include "ReplyBuilder.h"

#include "engine/ChartDrawing.h"
#include "engine/ChartRun.h"
#include "engine/LongShortMarks.h"
#include "engine/PatternMarks.h"

#include <functional>

namespace orvandel::engine::test {

struct SlotSpec
{
    std::array<int, 4> main{0, 0, 0, 0};
    std::array<int, 4> retail{0, 0, 0, 0};
    int open = 0, close = 0, high = 0, low = 0;
    double value = 50.0;   // the slot's LongShortValue
    double blended = 50.0; // its BlendedLongShortValue
    int mean = 1500, upper = 1520, lower = 1480;
    int typicalVolume = 2000, typicalGap = 800;
    int eye = 0, signal = 0;
};

inline void Apply(SlotRecord& s, const SlotSpec& spec)
{
    s.mainLongOpen = spec.main[0];
    s.mainLongClose = spec.main[1];
    s.mainShortOpen = spec.main[2];
    s.mainShortClose = spec.main[3];
    s.mainNet = spec.main[0] - spec.main[1] - spec.main[2] + spec.main[3];
    s.mainVolume = spec.main[0] + spec.main[1] + spec.main[2] + spec.main[3];
    s.retailLongOpen = spec.retail[0];
    s.retailLongClose = spec.retail[1];
    s.retailShortOpen = spec.retail[2];
    s.retailShortClose = spec.retail[3];
    s.retailNet = spec.retail[0] - spec.retail[1] - spec.retail[2] + spec.retail[3];
    s.open = spec.open;
    s.close = spec.close;
    s.high = spec.high;
    s.low = spec.low;
    s.slotValue = spec.value;
    s.blendedValue = spec.blended;
    s.bandMean = spec.mean;
    s.upperBand = spec.upper;
    s.lowerBand = spec.lower;
    s.typicalVolume = spec.typicalVolume;
    s.typicalGap = spec.typicalGap;
    s.EyeDirection = spec.eye;
    s.SignalDirection = spec.signal;
}

class MarkFixture
{
public:
    explicit MarkFixture(int kind, AnalysisSettings settings = AnalysisSettings{}) : settings_(settings)
    {
        result_.kind = kind;
        result_.state.kind = kind;
        result_.state.base = 1500;
        result_.state.scale = 2.0;
    }

    MarkFixture& slot(int n, const SlotSpec& spec)
    {
        Apply(result_.table[n], spec);
        return *this;
    }

    // Runs the long/short rules for slot n; true when a mark was drawn.
    bool longShort(int n)
    {
        ChartRun run(result_, settings_);
        return RunLongShortMarks(run, n);
    }

    void patterns(int n)
    {
        ChartRun run(result_, settings_);
        RunPatternMarks(run, n);
    }

    void labels(int n, bool marked, std::int32_t highestHigh, std::int32_t lowestLow)
    {
        ChartRun run(result_, settings_);
        run.highestHigh = highestHigh;
        run.lowestLow = lowestLow;
        DrawSlotLabels(run, n, marked);
    }

    int signal(int n) const { return result_.table[n].SignalDirection; }
    const ChartResult& result() const { return result_; }
    QStringList texts(int n) const { return TextsOfSlot(result_, n); }
    int priceY(std::int32_t v) const
    {
        return ChartMidY - static_cast<int>(std::nearbyint((v - result_.state.base) * result_.state.scale));
    }

private:
    AnalysisSettings settings_;
    ChartResult result_;
};

} // namespace orvandel::engine::test
