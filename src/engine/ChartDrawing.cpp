/*
 * Builds the chart's display list. ChartRun's helpers each append one Primitive to
 * out.displayList, tagged with its canvas and slot, where 0 means chart-wide. The Draw functions
 * turn slot records into pixel positions and call those helpers. Prices map through PriceY around
 * ChartMidY by the state's base and scale, and nets map through NetY within ±100 pixels. Net and
 * band lines carry the previous point from one call to the next, so slots must be drawn in order.
 * Along the way, the main-net and candle steps write volumeRatio and EyeDirection back into the
 * slot table.
 */
#include "engine/ChartDrawing.h"

#include "engine/ChartRun.h"
#include "engine/Numeric.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvandel::engine {

namespace {

QRgb DirectionColour(int direction)
{
    return direction > 0 ? colour::red : (direction < 0 ? colour::green : colour::black);
}

int NetY(std::int64_t net, std::int64_t range)
{
    // A net equal to the range sits 100 pixels above the middle line; a net of −500 in a range of
    // 1000 sits 50 pixels below it.
    return ChartMidY - RoundToInt(static_cast<double>(net) / static_cast<double>(range) * 100.0);
}

} // namespace

int ChartRun::PriceY(std::int32_t value) const
{
    // With base 1000 and scale 2, a price of 1010 lands 20 pixels above ChartMidY.
    const double offset = (static_cast<double>(value) - out.state.base) * out.state.scale;
    return Wrap32(std::int64_t{ChartMidY} - RoundToInt(offset));
}

Primitive& ChartRun::add(Primitive::Kind kind, Canvas canvas, int slot, int x1, int y1, int x2, int y2)
{
    Primitive& p = out.displayList.emplace_back();
    p.kind = kind;
    p.canvas = canvas;
    p.slot = slot;
    p.x1 = x1;
    p.y1 = y1;
    p.x2 = x2;
    p.y2 = y2;
    return p;
}

void ChartRun::line(Canvas canvas, int slot, int x1, int y1, int x2, int y2, int width, QRgb colour)
{
    Primitive& p = add(Primitive::Kind::Line, canvas, slot, x1, y1, x2, y2);
    p.penWidth = width;
    p.pen = colour;
}

void ChartRun::dot(Canvas canvas, int slot, int x, int y, int width, QRgb colour)
{
    // Draws a 3 × 3 square in one colour, then relabels it as a Dot. This relies on rectangle
    // having just appended the last entry.
    rectangle(canvas, slot, x - 1, y - 1, x + 1, y + 1, width, colour, colour);
    out.displayList.back().kind = Primitive::Kind::Dot;
}

void ChartRun::rectangle(Canvas canvas, int slot, int left, int top, int right, int bottom, int penWidth,
                         QRgb pen, QRgb brush)
{
    Primitive& p = add(Primitive::Kind::Rectangle, canvas, slot, left, top, right, bottom);
    p.penWidth = penWidth;
    p.pen = pen;
    p.brush = brush;
}

void ChartRun::fill(Canvas canvas, int slot, int left, int top, int right, int bottom, QRgb brush)
{
    Primitive& p = add(Primitive::Kind::Fill, canvas, slot, left, top, right, bottom);
    p.pen = brush;
    p.penWidth = 0;
    p.brush = brush;
}

void ChartRun::ellipse(Canvas canvas, int slot, int left, int top, int right, int bottom, int penWidth,
                       QRgb pen, QRgb brush, ShapeRole role, int direction)
{
    Primitive& p = add(Primitive::Kind::Ellipse, canvas, slot, left, top, right, bottom);
    p.penWidth = penWidth;
    p.pen = pen;
    p.brush = brush;
    p.role = role;
    p.direction = direction;
}

void ChartRun::halfEllipse(Canvas canvas, int slot, int left, int top, int right, int bottom, QRgb pen,
                           QRgb brush, int direction)
{
    Primitive& p = add(Primitive::Kind::HalfEllipse, canvas, slot, left, top, right, bottom);
    p.penWidth = 1;
    p.pen = pen;
    p.brush = brush;
    p.role = ShapeRole::TurningPoint;
    p.direction = direction;
}

void ChartRun::markText(Canvas canvas, int slot, QRgb colour, const QString& text, int x, int y)
{
    // The colour stays set after the call, so a later plainText draws in whatever colour the
    // latest markText chose.
    fontColour = colour;
    QString shown = text;
    // Only the long and short glyphs are dropped; the rest of the text is still drawn.
    if (!settings.longShortAlertsOn) {
        shown.remove(kLongGlyph);
        shown.remove(kShortGlyph);
    }
    plainText(canvas, slot, shown, x, y);
}

void ChartRun::plainText(Canvas canvas, int slot, const QString& text, int x, int y)
{
    Primitive& p = add(Primitive::Kind::Text, canvas, slot, x, y, 0, 0);
    p.pen = fontColour;
    p.brush = colour::white;
    p.text = text;
}

double ComputeVerticalScale(std::int32_t base, std::int32_t highestHigh, std::int32_t lowestLow)
{
    // Example: base 1000, high 1030 and low 990 give m = max(10, 30, 10) = 30, so 86 / 30 ≈ 2.87
    // pixels a unit. A move within 1 % gives m 10 and 8.6, capped at 3.5.
    std::int64_t m = Trunc(base * 0.01);
    m = std::max({m, std::int64_t{highestHigh} - base, std::int64_t{base} - lowestLow});
    // Happens when 1 % of the base truncates to 0 or below and prices neither rise above nor fall
    // below it, as with base 50.
    if (m <= 0)
        return 1.0;
    return std::min(86.0 / static_cast<double>(m), 3.5);
}

void DrawZeroLine(ChartRun& run)
{
    run.line(Canvas::Chart, 0, 0, ChartMidY, kZeroLineEnd, ChartMidY, 1, colour::grey);
}

void DrawMainNetSlot(ChartRun& run, int n, NetLinePoint& remembered)
{
    SlotRecord& slot = run.table()[n];
    const int x = SlotX(n);
    const int y = NetY(slot.mainNet, run.netRange);
    // A slot with no net and no closed shorts draws no segment. The point still moves to it below,
    // so the next segment starts from this slot's position.
    if (slot.mainShortClose > 0 || slot.mainNet != 0) {
        run.line(Canvas::Chart, n, remembered.x, remembered.y, x, y, 2, colour::pink);
        run.dot(Canvas::Chart, n, x, y, 3, colour::pink);
    }
    if (slot.mainVolume > 0) {
        // Stored in the slot, and 0 when the run's typical volume is 0. A volume of 900 against
        // 300 gives 3, which is labelled below.
        slot.volumeRatio =
            run.typicalVolume != 0 ? static_cast<double>(slot.mainVolume) / run.typicalVolume : 0.0;
        // A bar reaches 30 pixels at volumeRange: 500 of 1000 rises 15 pixels above VolumeBarBase.
        const int top = VolumeBarBase - RoundToInt(static_cast<double>(slot.mainVolume) /
                                                   static_cast<double>(run.volumeRange) * 30.0);
        const QRgb pen = DirectionColour(slot.direction());
        run.rectangle(Canvas::Volume, n, x - 4, top, x + 4, VolumeBarBase, 2, pen, colour::white);
        if (slot.divergence())
            run.fill(Canvas::Volume, n, x - 4, top, x + 4, VolumeBarBase, pen);
        // Only a volume equal to the chart's largest gets its number, and equal ones each get it.
        if (slot.mainVolume == run.largestVolume)
            run.markText(Canvas::Volume, n, colour::black, QString::number(slot.mainVolume), x + 6, top - 2);
        if (slot.volumeRatio >= 2.0)
            run.markText(Canvas::Volume, n, colour::black, FormatShortest(RoundTo1(slot.volumeRatio)), x + 6,
                         18);
    }
    remembered = {x, y};
}

void DrawRetailNetSlot(ChartRun& run, int n, NetLinePoint& remembered)
{
    const SlotRecord& slot = run.table()[n];
    const int x = SlotX(n);
    const int y = NetY(slot.retailNet, run.netRange);
    if (slot.retailShortClose > 0 || slot.retailNet != 0) {
        run.line(Canvas::Chart, n, remembered.x, remembered.y, x, y, 1, colour::blue);
        run.dot(Canvas::Chart, n, x, y, 3, colour::blue);
    }
    // Same rule as the main line: the point moves on even where no segment is drawn.
    remembered = {x, y};
}

void CandleSegment(ChartRun& run, int x1, int y1, int x2, int y2, int direction, int n)
{
    SlotRecord& slot = run.table()[n];
    const std::int64_t D = slot.gap();
    const std::int64_t V = slot.mainCountSum();
    const QRgb pen = DirectionColour(direction);
    // Wicks are vertical and get a line only, so the fills, eye and dot below apply to the body
    // alone.
    if (x1 == x2) {
        run.line(Canvas::Chart, n, x1, y1, x2, y2, 2, pen);
        return;
    }
    // Open equal to close makes a zero-height body, and the line keeps it visible.
    if (y1 == y2)
        run.line(Canvas::Chart, n, x1, y1, x2, y2, 2, pen);
    run.rectangle(Canvas::Chart, n, x1, y1, x2 + 1, y2, 2, pen, colour::white);
    // Cleared on each body, so it ends at 0 unless the eye test below passes.
    slot.EyeDirection = 0;
    const int cx = RoundToInt((static_cast<double>(x1) + x2) / 2.0);
    const int cy = RoundToInt((static_cast<double>(y1) + y2) / 2.0);
    if (slot.divergence()) {
        run.fill(Canvas::Chart, n, x1, y1, x2 + 1, y2, pen);
        // The lower half on screen is recoloured when the gap's sign runs against the candle:
        // green for a negative gap on a candle that did not fall, red for a positive gap on one
        // that did not rise.
        const int half = y1 + (y2 - y1) / 2;
        if (D < 0 && slot.open <= slot.close)
            run.fill(Canvas::Chart, n, x1 - 1, half, x2 + 1, y2, colour::green);
        if (D > 0 && slot.open >= slot.close)
            run.fill(Canvas::Chart, n, x1 - 1, half, x2 + 1, y2, colour::red);
        // Both the gap and the main counts must exceed 60 % of the slot's typical values. The
        // chart's extreme gap gets radius 9 instead of 7.
        if (std::abs(static_cast<double>(D)) > 0.6 * slot.typicalGap &&
            static_cast<double>(V) > 0.6 * slot.typicalVolume) {
            const int r = D == run.extremeGap ? 9 : 7;
            const std::int64_t mid = (std::int64_t{slot.open} + slot.close) / 2;
            // These slots skip the band test. Elsewhere, a lime eye needs the body's midpoint at
            // or above the lower band, and a yellow one needs it at or below the upper band.
            const bool firstOfSession = n == 1 || n == 9;
            const bool lime = D < 0 && (firstOfSession || mid >= slot.lowerBand);
            const bool yellow = D > 0 && (firstOfSession || mid <= slot.upperBand);
            if (lime || yellow) {
                const int eye = lime ? -1 : 1;
                // The ellipse is 8 pixels wider and 6 shorter than a circle of radius r: 22 × 8
                // for r 7.
                run.ellipse(Canvas::Chart, n, cx - r - 4, cy - r + 3, cx + r + 4, cy + r - 3, 1, pen,
                            lime ? colour::lime : colour::yellow, ShapeRole::LongShortEye, eye);
                slot.EyeDirection = eye;
            }
        }
    }
    // Drawn after the eye, so the dot lies on top of it.
    if (V > slot.typicalVolume) {
        const int r = V == run.extremeVolume ? 5 : 4;
        run.ellipse(Canvas::Chart, n, cx - r, cy - r, cx + r, cy + r, 1, colour::white, colour::black,
                    ShapeRole::VolumeDot, 0);
    }
}

void DrawCandle(ChartRun& run, int n)
{
    const SlotRecord& slot = run.table()[n];
    const int X = SlotX(n);
    const int yHigh = run.PriceY(slot.high);
    const int yOpen = run.PriceY(slot.open);
    const int yClose = run.PriceY(slot.close);
    const int yLow = run.PriceY(slot.low);
    // Segments go high wick, body, low wick. A falling candle's body runs from open down to close;
    // any other runs from close down to open.
    if (slot.close < slot.open) {
        CandleSegment(run, X, yHigh, X, yOpen, -1, n);
        CandleSegment(run, X - 6, yOpen, X + 5, yClose, -1, n);
        CandleSegment(run, X, yClose, X, yLow, -1, n);
    } else {
        // A candle with equal open and close draws in black.
        const int direction = slot.close > slot.open ? 1 : 0;
        CandleSegment(run, X, yHigh, X, yClose, direction, n);
        CandleSegment(run, X - 6, yClose, X + 5, yOpen, direction, n);
        CandleSegment(run, X, yOpen, X, yLow, direction, n);
    }
}

void DrawSlotLabels(ChartRun& run, int n, bool marked)
{
    const SlotRecord& slot = run.table()[n];
    const int X = SlotX(n);
    // The caller's marked flag suppresses the high and low numbers but still counts as a label, so
    // no close arrow is drawn.
    bool labelled = marked;
    if (slot.high == run.highestHigh) {
        if (!marked)
            run.markText(Canvas::Chart, n, colour::black, QString::number(slot.high), X,
                         run.PriceY(slot.high) - 14);
        labelled = true;
    }
    if (slot.low == run.lowestLow) {
        if (!marked)
            run.markText(Canvas::Chart, n, colour::black, QString::number(slot.low), X,
                         run.PriceY(slot.low) + 1);
        labelled = true;
    }
    // The close arrow goes only on the last slot, or on one whose next slot has no main volume.
    // Testing n == kSlotCount first keeps slot n + 1 from being read past the end.
    if (!labelled && (n == kSlotCount || run.table()[n + 1].mainVolume <= 0)) {
        const int y = run.PriceY(slot.close) - (slot.close <= slot.open ? 8 : 9);
        run.markText(Canvas::Chart, n, colour::black, kCloseArrow + QString::number(slot.close), X + 7, y);
    }
}

void DrawBandSegment(ChartRun& run, int n, BandLineState& state)
{
    const SlotRecord& slot = run.table()[n];
    const int x = state.previousX + kSlotStep;
    // A slot without a high only advances x and keeps the old y values, so the next segment
    // reaches back across the gap from here.
    if (slot.high == 0) {
        state.previousX = x;
        return;
    }
    const int upperY = run.PriceY(slot.upperBand);
    const int meanY = run.PriceY(slot.bandMean);
    const int lowerY = run.PriceY(slot.lowerBand);
    const int averageY = run.PriceY(slot.averagePrice);
    if (slot.close > 0 && state.lowerY == 0) {
        // Nothing drawn yet: the first segment starts level with this slot's own values.
        state.upperY = upperY;
        state.meanY = meanY;
        state.lowerY = lowerY;
        state.averageY = averageY;
    }
    if (slot.close > 0) {
        run.line(Canvas::Chart, n, state.previousX, state.upperY, x, upperY, 2, colour::green);
        run.line(Canvas::Chart, n, state.previousX, state.lowerY, x, lowerY, 2, colour::red);
        // The average line joins only consecutive slots with a positive close.
        if (n != 1 && run.table().at(n - 1).close > 0)
            run.line(Canvas::Chart, n, state.previousX, state.averageY, x, averageY, 2, colour::black);
    }
    // The state is replaced whenever the slot has a high, even without a positive close.
    state = {x, upperY, meanY, lowerY, averageY};
}

void DrawPriceLabels(ChartRun& run)
{
    const double base = run.out.state.base;
    const double scale = run.out.state.scale;
    // Each label shows the price 100 pixels from the zero line: base 1000 at scale 2 gives 1050
    // and 950.
    run.markText(Canvas::Chart, 0, colour::black, QString::number(RoundToInt(base + 100.0 / scale)), 12, 1);
    run.markText(Canvas::Chart, 0, colour::black, QString::number(RoundToInt(base - 100.0 / scale)), 12, 185);
}

} // namespace orvandel::engine
