#pragma once

// A chart analysis whose slots are set by hand, for driving the mark rules one condition at a time
// and for drawing chosen marks.

#include "ReplyBuilder.h"

#include "engine/Analysis.h"
#include "engine/BlendedValue.h"
#include "engine/LongShortRules.h"
#include "engine/PatternRules.h"
#include "engine/SlotMeasures.h"
#include "engine/drawing/ChartDrawing.h"
#include "engine/drawing/ChartGeometry.h"

#include <QStringList>

#include <array>
#include <ostream>
#include <vector>

namespace orvandel::engine {

inline constexpr std::array<Mark, 14> kAllMarks = {
    Mark::Long,       Mark::Short,        Mark::LongEye,    Mark::ShortEye,     Mark::HeavyVolume,
    Mark::NeedleTop,  Mark::NeedleBottom, Mark::BreakoutUp, Mark::BreakoutDown, Mark::TurningBottom,
    Mark::TurningTop, Mark::StarLong,     Mark::StarShort,  Mark::Balance,
};

inline const char* MarkName(Mark m)
{
    switch (m) {
    case Mark::Long:
        return "Long";
    case Mark::Short:
        return "Short";
    case Mark::LongEye:
        return "LongEye";
    case Mark::ShortEye:
        return "ShortEye";
    case Mark::HeavyVolume:
        return "HeavyVolume";
    case Mark::NeedleTop:
        return "NeedleTop";
    case Mark::NeedleBottom:
        return "NeedleBottom";
    case Mark::BreakoutUp:
        return "BreakoutUp";
    case Mark::BreakoutDown:
        return "BreakoutDown";
    case Mark::TurningBottom:
        return "TurningBottom";
    case Mark::TurningTop:
        return "TurningTop";
    case Mark::StarLong:
        return "StarLong";
    case Mark::StarShort:
        return "StarShort";
    case Mark::Balance:
        return "Balance";
    }
    return "?";
}

// Readable marks in test failure messages, e.g. {Long, HeavyVolume}.
inline void PrintTo(Mark m, std::ostream* os)
{
    *os << MarkName(m);
}

inline void PrintTo(const MarkSet& marks, std::ostream* os)
{
    *os << '{';
    const char* separator = "";
    for (const Mark m : kAllMarks) {
        if (marks.has(m)) {
            *os << separator << MarkName(m);
            separator = ", ";
        }
    }
    *os << '}';
}

} // namespace orvandel::engine

namespace orvandel::engine::test {

// A band seed whose mean is 1500: 1500 and eleven pairs 1490 / 1510 (23 values).
inline QString BandSeedAround1500()
{
    QStringList seed{QStringLiteral("1500")};
    for (int i = 0; i < 11; ++i)
        seed << QStringLiteral("1490") << QStringLiteral("1510");
    return seed.join(QLatin1Char(','));
}

// Analyses a built reply from a fresh chart state.
inline ChartAnalysis Analyse(const ReplyBuilder& reply, ChartKind kind,
                             const AnalysisSettings& settings = AnalysisSettings{})
{
    ChartState previous;
    previous.kind = kind;
    return AnalyseChart(reply.build(), kind, settings, previous);
}

// One slot as a test sets it: what the reply would have given (counts, prices, the slot's own
// value, the band, the chart's typical volume and gap) and what the analysis has already decided
// for it before the mark rules run (blended value, eye, long/short direction).
struct SlotSetup
{
    std::array<int, 4> main{0, 0, 0, 0};   // long open, long close, short open, short close
    std::array<int, 4> retail{0, 0, 0, 0}; // the same of retail
    int open = 0, close = 0, high = 0, low = 0;
    double value = 50.0;   // the slot's own long/short value
    double blended = 50.0; // the blended value shown under it
    int mean = 1500, upper = 1520, lower = 1480;
    int typicalVolume = 2000, typicalGap = 800;
    int eye = 0, signal = 0;
};

class MarkFixture
{
public:
    explicit MarkFixture(ChartKind kind, AnalysisSettings settings = AnalysisSettings{}) : settings_(settings)
    {
        analysis_.state.kind = kind;
        analysis_.state.base = 1500;
        analysis_.state.scale = 2.0;
        analysis_.seriesAnalysed = true;
    }

    MarkFixture& slot(int n, const SlotSetup& setup)
    {
        SlotRecord& s = analysis_.table[n];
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
        s.bandMean = setup.mean;
        s.upperBand = setup.upper;
        s.lowerBand = setup.lower;
        s.typicalVolume = setup.typicalVolume;
        s.typicalGap = setup.typicalGap;

        SlotAnalysis& out = analysis_.slot(n);
        out = {};
        out.analysed = true;
        out.eye = setup.eye;
        out.signal = setup.signal;
        out.blendedValue = setup.blended;
        // The band levels and the skew as the analysis works them out for every slot.
        out.levels = ComputeBandLevels(s.bandMean, s.upperBand, s.lowerBand, analysis_.kind());
        out.skew = ShadowSkew(s);
        return *this;
    }

    // The marks the drawing shows for slot n.
    MarkFixture& marks(int n, MarkSet marks)
    {
        analysis_.slot(n).marks = marks;
        return *this;
    }

    // The chart's highest high and lowest low, which get labels where no 多 or 空 stands.
    MarkFixture& extremes(std::int32_t highestHigh, std::int32_t lowestLow)
    {
        analysis_.references.highestHigh = highestHigh;
        analysis_.references.lowestLow = lowestLow;
        return *this;
    }

    SlotMeasures measures(int n) const { return MeasureSlot(analysis_, settings_, n); }
    LongShortDecision longShort(int n) const
    {
        return DecideLongShort(analysis_.kind(), measures(n), analysis_.table[n]);
    }
    MarkSet patterns(int n) const
    {
        return DecidePatternMarks(analysis_.kind(), measures(n), analysis_.table);
    }

    DisplayList draw() const { return DrawChart(analysis_, settings_); }

    const ChartAnalysis& analysis() const { return analysis_; }
    int priceY(std::int32_t price) const { return ChartGeometry(analysis_).priceY(price); }

private:
    AnalysisSettings settings_;
    ChartAnalysis analysis_;
};

// The texts drawn for one slot, in order.
inline QStringList TextsOfSlot(const DisplayList& list, int slot)
{
    QStringList texts;
    for (const Primitive& p : list)
        if (p.kind == Primitive::Kind::Text && p.slot == slot)
            texts << p.text;
    return texts;
}

// The texts drawn for one slot that read `text`.
inline std::vector<Primitive> FindText(const DisplayList& list, int slot, const QString& text)
{
    std::vector<Primitive> found;
    for (const Primitive& p : list)
        if (p.kind == Primitive::Kind::Text && p.slot == slot && p.text == text)
            found.push_back(p);
    return found;
}

// The primitives of one kind drawn for one slot on the chart image.
inline std::vector<Primitive> Find(const DisplayList& list, Primitive::Kind kind, int slot)
{
    std::vector<Primitive> found;
    for (const Primitive& p : list)
        if (p.kind == kind && p.canvas == Canvas::Chart && p.slot == slot)
            found.push_back(p);
    return found;
}

} // namespace orvandel::engine::test
