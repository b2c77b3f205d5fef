#pragma once

// The working state of one chart run, shared by the drawing passes.

#include "engine/DisplayList.h"
#include "engine/ChartEngine.h"
#include "engine/ValueStrip.h"

#include <cstdint>

namespace orvandel::engine {

// x of slot i on both images.
inline int SlotX(int slot)
{
    return kSlotStep * slot;
}

// A slot's band levels and shadow skew, worked out once by the value strip for the marks.
struct SlotShape
{
    bool known = false;
    BandLevels levels;
    double skew = 0.0;
};

class ChartRun
{
public:
    ChartRun(ChartResult& result, const AnalysisSettings& settings) : out(result), settings(settings) {}

    ChartResult& out;
    const AnalysisSettings& settings;

    // Working values of the run.
    std::int32_t base = 0;
    std::int32_t highestHigh = 0;
    std::int32_t lowestLow = 0;
    std::int32_t lastClose = 0;
    std::int64_t netRange = 1;
    std::int64_t volumeRange = 1000;
    std::int64_t largestVolume = 0;
    std::int32_t typicalVolume = 0;
    std::int32_t typicalGap = 0;
    int windowPosition = 1;

    QString baseLabel; // "开 " and the base, drawn by every slot
    std::array<SlotShape, kSlotCount> shapes{};
    // The chart's extreme gap and volume; the counts stay fixed once the tables are filled.
    std::int64_t extremeGap = 0;
    std::int32_t extremeVolume = 0;

    // The canvas font colour; the mark text primitive sets it and plain texts use it.
    QRgb fontColour = colour::black;

    ChartKind kind() const { return out.state.kind; }
    SlotTable& table() { return out.table; }
    const SlotTable& table() const { return out.table; }

    int PriceY(std::int32_t value) const;

    void line(Canvas canvas, int slot, int x1, int y1, int x2, int y2, int width, QRgb colour);
    void dot(Canvas canvas, int slot, int x, int y, int width, QRgb colour);
    void rectangle(Canvas canvas, int slot, int left, int top, int right, int bottom, int penWidth, QRgb pen,
                   QRgb brush);
    void fill(Canvas canvas, int slot, int left, int top, int right, int bottom, QRgb brush);
    void ellipse(Canvas canvas, int slot, int left, int top, int right, int bottom, int penWidth, QRgb pen,
                 QRgb brush, ShapeRole role, int direction);
    void halfEllipse(Canvas canvas, int slot, int left, int top, int right, int bottom, QRgb pen, QRgb brush,
                     int direction);
    // Text in the given colour on white; without long/short alerts, 多 and 空 are left out.
    void markText(Canvas canvas, int slot, QRgb colour, const QString& text, int x, int y);
    // Text in the current font colour.
    void plainText(Canvas canvas, int slot, const QString& text, int x, int y);

private:
    // Appends a primitive with its place on the canvas; the caller sets pen, brush and the rest.
    Primitive& add(Primitive::Kind kind, Canvas canvas, int slot, int x1, int y1, int x2, int y2);
};

// The measures of one slot that the long/short and pattern marks read.
struct SlotSymbols
{
    int n = 0;
    int X = 0;
    std::int32_t O = 0, C = 0, H = 0, L = 0;
    std::int64_t mid = 0;
    double D = 0, Dp = 0, F = 0, UT = 0, LT = 0;
    std::int32_t O1 = 0, C1 = 0, O2 = 0, C2 = 0;
    std::int64_t V = 0, Vp = 0, AV = 0;
    std::int64_t gap = 0, gapPrev = 0;
    double rr = 0, pOC = 0, pLH = 0, pPrev = 0, K = 0;
    std::int32_t MA = 0, UB = 0, LB = 0;
    std::int32_t UBx = 0, UB3 = 0, LB3 = 0, LBx = 0;
    int eye = 0, eyePrev = 0, eyePrev2 = 0, sigPrev = 0;
    bool dv = false;
};

SlotSymbols ComputeSlotSymbols(const ChartRun& run, int n);

} // namespace orvandel::engine
