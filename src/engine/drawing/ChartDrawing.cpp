#include "engine/drawing/ChartDrawing.h"

#include "engine/Numeric.h"
#include "engine/drawing/ChartGeometry.h"
#include "engine/drawing/Colours.h"

#include <algorithm>
#include <cmath>

namespace orvandel::engine {
namespace {

// y + d as 32-bit arithmetic leaves it: a hostile reply can put a price at the far end of the
// 32-bit range, and the offsets of the marks around it must not overflow.
int Offset(int y, int d)
{
    return Wrap32(std::int64_t{y} + d);
}

QRgb DirectionColour(int direction)
{
    return direction > 0 ? colour::red : (direction < 0 ? colour::green : colour::black);
}

// A point carried from one slot to the next while a net line is walked.
struct LinePoint
{
    int x = 0;
    int y = ChartMidY;
};

// What the band and average lines remember between slots.
struct BandLinePoint
{
    int x = 0;
    int upperY = 0;
    int meanY = 0;
    int lowerY = 0;
    int averageY = 0;
};

// Writes the primitives of one chart into its display list.
class Drawer
{
public:
    Drawer(const ChartAnalysis& analysis, const AnalysisSettings& settings)
        : a_(analysis), settings_(settings), geometry_(analysis),
          baseLabel_(kOpenPrefix + QString::number(analysis.state.base))
    {
        list_.reserve(512);
    }

    DisplayList draw();

private:
    const SlotRecord& record(int n) const { return a_.table[n]; }

    void netSegment(int n, std::int32_t net, std::int32_t shortClose, int penWidth, QRgb pen,
                    LinePoint& remembered);
    void mainNetSlot(int n, LinePoint& remembered);
    void retailNetSlot(int n, LinePoint& remembered);
    void slot(int n);
    void candle(int n);
    void candleSegment(int n, int x1, int y1, int x2, int y2, int direction);
    void longShortMarks(int n);
    void slotLabels(int n);
    void patternMarks(int n);
    void bandSegment(int n, BandLinePoint& previous);
    void priceLabels();

    Primitive& add(Primitive::Kind kind, Canvas canvas, int slot, int x1, int y1, int x2, int y2);
    void line(Canvas canvas, int slot, int x1, int y1, int x2, int y2, int width, QRgb colour);
    void dot(Canvas canvas, int slot, int x, int y, int width, QRgb colour);
    void rectangle(Canvas canvas, int slot, int left, int top, int right, int bottom, int penWidth, QRgb pen,
                   QRgb brush);
    void fill(Canvas canvas, int slot, int left, int top, int right, int bottom, QRgb brush);
    void ellipse(Canvas canvas, int slot, int left, int top, int right, int bottom, QRgb pen, QRgb brush,
                 ShapeRole role, int direction);
    void halfEllipse(int slot, int left, int top, int right, int bottom, QRgb pen, QRgb brush, int direction);
    // Text in the given colour, which becomes the font colour; without long/short alerts, the 多
    // and 空 glyphs are left out.
    void markText(Canvas canvas, int slot, QRgb colour, const QString& text, int x, int y);
    // Text in the current font colour: the colour of the last text drawn.
    void plainText(Canvas canvas, int slot, const QString& text, int x, int y);

    const ChartAnalysis& a_;
    const AnalysisSettings& settings_;
    const ChartGeometry geometry_;
    const QString baseLabel_; // "开 " and the base, drawn by every slot with prices
    DisplayList list_;
    QRgb fontColour_ = colour::black;
};

DisplayList Drawer::draw()
{
    line(Canvas::Chart, 0, 0, ChartMidY, kZeroLineEnd, ChartMidY, 1, colour::grey);
    LinePoint main;
    for (int n = 1; n <= kSlotCount; ++n)
        mainNetSlot(n, main);
    LinePoint retail;
    for (int n = 1; n <= kSlotCount; ++n)
        retailNetSlot(n, retail);
    BandLinePoint bands;
    for (int n = 1; n <= kSlotCount; ++n) {
        if (a_.slot(n).analysed)
            slot(n);
        bandSegment(n, bands);
    }
    priceLabels();
    return std::move(list_);
}

// The main-force net line to slot n, and the slot's volume bar with its labels.
// One slot's step of a net line. A slot with nothing in it draws nothing, but the next step
// still starts from its point.
void Drawer::netSegment(int n, std::int32_t net, std::int32_t shortClose, int penWidth, QRgb pen,
                        LinePoint& remembered)
{
    const int x = ChartGeometry::slotX(n);
    const int y = geometry_.netY(net);
    if (shortClose > 0 || net != 0) {
        line(Canvas::Chart, n, remembered.x, remembered.y, x, y, penWidth, pen);
        dot(Canvas::Chart, n, x, y, 3, pen);
    }
    remembered = {x, y};
}

void Drawer::mainNetSlot(int n, LinePoint& remembered)
{
    const SlotRecord& s = record(n);
    netSegment(n, s.mainNet, s.mainShortClose, 2, colour::pink, remembered);
    const int x = ChartGeometry::slotX(n);
    if (s.mainVolume > 0) {
        const int top = geometry_.volumeTop(s.mainVolume);
        const QRgb pen = DirectionColour(s.direction());
        rectangle(Canvas::Volume, n, x - 4, top, x + 4, VolumeBarBase, 2, pen, colour::white);
        if (s.divergence())
            fill(Canvas::Volume, n, x - 4, top, x + 4, VolumeBarBase, pen);
        if (s.mainVolume == a_.references.largestVolume)
            markText(Canvas::Volume, n, colour::black, QString::number(s.mainVolume), x + 6, Offset(top, -2));
        if (s.volumeRatio >= 2.0)
            markText(Canvas::Volume, n, colour::black, FormatShortest(RoundTo1(s.volumeRatio)), x + 6, 18);
    }
}

void Drawer::retailNetSlot(int n, LinePoint& remembered)
{
    const SlotRecord& s = record(n);
    netSegment(n, s.retailNet, s.retailShortClose, 1, colour::blue, remembered);
}

// Everything of a slot with prices: the base label, the candle with its eye and volume dot, the
// long/short mark, the price labels and the pattern marks.
void Drawer::slot(int n)
{
    fontColour_ = colour::black;
    plainText(Canvas::Chart, n, baseLabel_, kBaseLabelX, 92);
    candle(n);
    longShortMarks(n);
    slotLabels(n);
    patternMarks(n);
    fontColour_ = colour::black;
}

void Drawer::candle(int n)
{
    const SlotRecord& s = record(n);
    const int X = ChartGeometry::slotX(n);
    const int yHigh = geometry_.priceY(s.high);
    const int yOpen = geometry_.priceY(s.open);
    const int yClose = geometry_.priceY(s.close);
    const int yLow = geometry_.priceY(s.low);
    if (s.close < s.open) {
        candleSegment(n, X, yHigh, X, yOpen, -1);
        candleSegment(n, X - 6, yOpen, X + 5, yClose, -1);
        candleSegment(n, X, yClose, X, yLow, -1);
    } else {
        const int direction = s.close > s.open ? 1 : 0;
        candleSegment(n, X, yHigh, X, yClose, direction);
        candleSegment(n, X - 6, yClose, X + 5, yOpen, direction);
        candleSegment(n, X, yOpen, X, yLow, direction);
    }
}

// A wick (x1 equal to x2) or the body. A diverging body is filled, half of it in the colour of
// the main force's side when the candle goes the other way, and carries the eye; a heavy body
// carries a dot.
void Drawer::candleSegment(int n, int x1, int y1, int x2, int y2, int direction)
{
    const SlotRecord& s = record(n);
    const SlotAnalysis& analysis = a_.slot(n);
    const QRgb pen = DirectionColour(direction);
    if (x1 == x2) {
        line(Canvas::Chart, n, x1, y1, x2, y2, 2, pen);
        return;
    }
    if (y1 == y2)
        line(Canvas::Chart, n, x1, y1, x2, y2, 2, pen);
    rectangle(Canvas::Chart, n, x1, y1, x2 + 1, y2, 2, pen, colour::white);
    const int cx = RoundToInt((static_cast<double>(x1) + x2) / 2.0);
    const int cy = RoundToInt((static_cast<double>(y1) + y2) / 2.0);
    const std::int64_t gap = s.gap();
    if (s.divergence()) {
        fill(Canvas::Chart, n, x1, y1, x2 + 1, y2, pen);
        const int half = Wrap32(std::int64_t{y1} + (std::int64_t{y2} - y1) / 2);
        if (gap < 0 && s.open <= s.close)
            fill(Canvas::Chart, n, x1 - 1, half, x2 + 1, y2, colour::green);
        if (gap > 0 && s.open >= s.close)
            fill(Canvas::Chart, n, x1 - 1, half, x2 + 1, y2, colour::red);
        if (analysis.eye != 0) {
            // The chart's widest gap gets the larger eye.
            const int r = gap == a_.references.extremeGap ? 9 : 7;
            ellipse(Canvas::Chart, n, cx - r - 4, Offset(cy, -r + 3), cx + r + 4, Offset(cy, r - 3), pen,
                    analysis.eye < 0 ? colour::lime : colour::yellow, ShapeRole::LongShortEye, analysis.eye);
        }
    }
    if (analysis.marks.has(Mark::HeavyVolume)) {
        const int r = s.mainCountSum() == a_.references.extremeVolume ? 5 : 4;
        ellipse(Canvas::Chart, n, cx - r, Offset(cy, -r), cx + r, Offset(cy, r), colour::white, colour::black,
                ShapeRole::VolumeDot, 0);
    }
}

void Drawer::longShortMarks(int n)
{
    const SlotRecord& s = record(n);
    const MarkSet& marks = a_.slot(n).marks;
    const int X = ChartGeometry::slotX(n);
    if (marks.has(Mark::Long))
        markText(Canvas::Chart, n, colour::red, kLongGlyph + QString::number(s.low), X - 5,
                 Offset(geometry_.priceY(s.low), 1));
    if (marks.has(Mark::Short))
        markText(Canvas::Chart, n, colour::green, kShortGlyph + QString::number(s.high), X - 5,
                 Offset(geometry_.priceY(s.high), -16));
}

// The chart's highest high and lowest low are labelled where they are, unless a long/short mark
// already stands there; the last slot of the chart so far gets an arrow to its close.
void Drawer::slotLabels(int n)
{
    const SlotRecord& s = record(n);
    const MarkSet& marks = a_.slot(n).marks;
    const bool marked = marks.has(Mark::Long) || marks.has(Mark::Short);
    const int X = ChartGeometry::slotX(n);
    bool labelled = marked;
    if (s.high == a_.references.highestHigh) {
        if (!marked)
            markText(Canvas::Chart, n, colour::black, QString::number(s.high), X,
                     Offset(geometry_.priceY(s.high), -14));
        labelled = true;
    }
    if (s.low == a_.references.lowestLow) {
        if (!marked)
            markText(Canvas::Chart, n, colour::black, QString::number(s.low), X,
                     Offset(geometry_.priceY(s.low), 1));
        labelled = true;
    }
    if (!labelled && (n == kSlotCount || record(n + 1).mainVolume <= 0)) {
        const int y = Offset(geometry_.priceY(s.close), s.close <= s.open ? -8 : -9);
        markText(Canvas::Chart, n, colour::black, kCloseArrow + QString::number(s.close), X + 7, y);
    }
}

void Drawer::patternMarks(int n)
{
    const SlotRecord& s = record(n);
    const MarkSet& marks = a_.slot(n).marks;
    const int X = ChartGeometry::slotX(n);
    const int yMid = Wrap32((std::int64_t{geometry_.priceY(s.low)} + geometry_.priceY(s.high)) / 2);
    if (marks.has(Mark::NeedleTop))
        markText(Canvas::Chart, n, colour::green, kNeedleGlyph, X - 15, Offset(yMid, -14));
    if (marks.has(Mark::NeedleBottom))
        markText(Canvas::Chart, n, colour::red, kNeedleGlyph, X - 15, Offset(yMid, 14));
    if (marks.has(Mark::BreakoutUp))
        markText(Canvas::Chart, n, colour::red, kBreakoutGlyph, X + 9, yMid);
    if (marks.has(Mark::BreakoutDown))
        markText(Canvas::Chart, n, colour::green, kBreakoutGlyph, X + 9, Offset(yMid, -3));
    if (marks.has(Mark::TurningBottom)) {
        const int cy = geometry_.priceY(s.low);
        halfEllipse(n, X - 9, Offset(cy, -5), X + 9, Offset(cy, 5), colour::red, colour::yellow, 1);
    }
    if (marks.has(Mark::TurningTop)) {
        const int cy = geometry_.priceY(s.high);
        halfEllipse(n, X - 9, Offset(cy, -5), X + 9, Offset(cy, 5), colour::green, colour::lime, -1);
    }
    if (marks.has(Mark::StarLong))
        markText(Canvas::Chart, n, colour::red, kStarGlyph, X + 8, Offset(yMid, -3));
    if (marks.has(Mark::StarShort))
        markText(Canvas::Chart, n, colour::green, kStarGlyph, X - 17, Offset(yMid, -3));
    // The balance glyph takes the colour of the slot's last text.
    if (marks.has(Mark::Balance))
        plainText(Canvas::Chart, n, kBalanceGlyph, X + 7,
                  Offset(geometry_.priceY(std::max(s.open, s.close)), -2));
}

// Extends the upper band, lower band and average line to slot n.
void Drawer::bandSegment(int n, BandLinePoint& previous)
{
    const SlotRecord& s = record(n);
    const int x = previous.x + kSlotStep;
    if (s.high == 0) {
        previous.x = x;
        return;
    }
    const int upperY = geometry_.priceY(s.upperBand);
    const int meanY = geometry_.priceY(s.bandMean);
    const int lowerY = geometry_.priceY(s.lowerBand);
    const int averageY = geometry_.priceY(s.averagePrice);
    if (s.close > 0 && previous.lowerY == 0) {
        // Nothing drawn yet: the first segment starts level with this slot's own values.
        previous.upperY = upperY;
        previous.meanY = meanY;
        previous.lowerY = lowerY;
        previous.averageY = averageY;
    }
    if (s.close > 0) {
        line(Canvas::Chart, n, previous.x, previous.upperY, x, upperY, 2, colour::green);
        line(Canvas::Chart, n, previous.x, previous.lowerY, x, lowerY, 2, colour::red);
        if (n != 1 && a_.table.at(n - 1).close > 0)
            line(Canvas::Chart, n, previous.x, previous.averageY, x, averageY, 2, colour::black);
    }
    previous = {x, upperY, meanY, lowerY, averageY};
}

// The prices at the top and bottom edges of the chart.
void Drawer::priceLabels()
{
    const double base = a_.state.base;
    const double scale = a_.state.scale;
    markText(Canvas::Chart, 0, colour::black, QString::number(RoundToInt(base + 100.0 / scale)), 12, 1);
    markText(Canvas::Chart, 0, colour::black, QString::number(RoundToInt(base - 100.0 / scale)), 12, 185);
}

Primitive& Drawer::add(Primitive::Kind kind, Canvas canvas, int slot, int x1, int y1, int x2, int y2)
{
    Primitive& p = list_.emplace_back();
    p.kind = kind;
    p.canvas = canvas;
    p.slot = slot;
    p.x1 = x1;
    p.y1 = y1;
    p.x2 = x2;
    p.y2 = y2;
    return p;
}

void Drawer::line(Canvas canvas, int slot, int x1, int y1, int x2, int y2, int width, QRgb colour)
{
    Primitive& p = add(Primitive::Kind::Line, canvas, slot, x1, y1, x2, y2);
    p.penWidth = width;
    p.pen = colour;
}

void Drawer::dot(Canvas canvas, int slot, int x, int y, int width, QRgb colour)
{
    rectangle(canvas, slot, x - 1, y - 1, x + 1, y + 1, width, colour, colour);
    list_.back().kind = Primitive::Kind::Dot;
}

void Drawer::rectangle(Canvas canvas, int slot, int left, int top, int right, int bottom, int penWidth,
                       QRgb pen, QRgb brush)
{
    Primitive& p = add(Primitive::Kind::Rectangle, canvas, slot, left, top, right, bottom);
    p.penWidth = penWidth;
    p.pen = pen;
    p.brush = brush;
}

void Drawer::fill(Canvas canvas, int slot, int left, int top, int right, int bottom, QRgb brush)
{
    Primitive& p = add(Primitive::Kind::Fill, canvas, slot, left, top, right, bottom);
    p.pen = brush;
    p.penWidth = 0;
    p.brush = brush;
}

void Drawer::ellipse(Canvas canvas, int slot, int left, int top, int right, int bottom, QRgb pen, QRgb brush,
                     ShapeRole role, int direction)
{
    Primitive& p = add(Primitive::Kind::Ellipse, canvas, slot, left, top, right, bottom);
    p.penWidth = 1;
    p.pen = pen;
    p.brush = brush;
    p.role = role;
    p.direction = direction;
}

void Drawer::halfEllipse(int slot, int left, int top, int right, int bottom, QRgb pen, QRgb brush,
                         int direction)
{
    Primitive& p = add(Primitive::Kind::HalfEllipse, Canvas::Chart, slot, left, top, right, bottom);
    p.penWidth = 1;
    p.pen = pen;
    p.brush = brush;
    p.role = ShapeRole::TurningPoint;
    p.direction = direction;
}

void Drawer::markText(Canvas canvas, int slot, QRgb colour, const QString& text, int x, int y)
{
    fontColour_ = colour;
    if (settings_.longShortAlertsOn) {
        plainText(canvas, slot, text, x, y);
        return;
    }
    QString shown = text;
    shown.remove(kLongGlyph);
    shown.remove(kShortGlyph);
    plainText(canvas, slot, shown, x, y);
}

void Drawer::plainText(Canvas canvas, int slot, const QString& text, int x, int y)
{
    Primitive& p = add(Primitive::Kind::Text, canvas, slot, x, y, 0, 0);
    p.pen = fontColour_;
    p.brush = colour::white;
    p.text = text;
}

} // namespace

DisplayList DrawChart(const ChartAnalysis& analysis, const AnalysisSettings& settings)
{
    return Drawer(analysis, settings).draw();
}

} // namespace orvandel::engine
