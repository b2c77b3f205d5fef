#pragma once

// A chart whose slot table is set by hand, for driving the mark rules one condition at a time.

#include "ReplyBuilder.h"

#include "engine/ChartDrawing.h"
#include "engine/ChartRun.h"
#include "engine/LongShortMarks.h"
#include "engine/PatternMarks.h"

#include <functional>

namespace orvandel::engine::test {

// A band seed whose mean is 1500: 1500 and eleven pairs 1490 / 1510 (23 values).
inline QString BandSeedAround1500()
{
    QStringList seed{QStringLiteral("1500")};
    for (int i = 0; i < 11; ++i)
        seed << QStringLiteral("1490") << QStringLiteral("1510");
    return seed.join(QLatin1Char(','));
}

struct SlotSetup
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

inline void Apply(SlotRecord& s, const SlotSetup& setup)
{
    s.mainLongOpen = setup.main[0];
    s.mainLongClose = setup.main[1];
    s.mainShortOpen = setup.main[2];
    s.mainShortClose = setup.main[3];
    s.mainNet = setup.main[0] - setup.main[1] - setup.main[2] + setup.main[3];
    s.mainVolume = setup.main[0] + setup.main[1] + setup.main[2] + setup.main[3];
    s.retailLongOpen = setup.retail[0];
    s.retailLongClose = setup.retail[1];
    s.retailShortOpen = setup.retail[2];
    s.retailShortClose = setup.retail[3];
    s.retailNet = setup.retail[0] - setup.retail[1] - setup.retail[2] + setup.retail[3];
    s.open = setup.open;
    s.close = setup.close;
    s.high = setup.high;
    s.low = setup.low;
    s.slotValue = setup.value;
    s.blendedValue = setup.blended;
    s.bandMean = setup.mean;
    s.upperBand = setup.upper;
    s.lowerBand = setup.lower;
    s.typicalVolume = setup.typicalVolume;
    s.typicalGap = setup.typicalGap;
    s.EyeDirection = setup.eye;
    s.SignalDirection = setup.signal;
}

class MarkFixture
{
public:
    explicit MarkFixture(ChartKind kind, AnalysisSettings settings = AnalysisSettings{}) : settings_(settings)
    {
        result_.state.kind = kind;
        result_.state.base = 1500;
        result_.state.scale = 2.0;
    }

    MarkFixture& slot(int n, const SlotSetup& setup)
    {
        Apply(result_.table[n], setup);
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
