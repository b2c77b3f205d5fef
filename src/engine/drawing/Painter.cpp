#include "engine/drawing/Painter.h"

#include "engine/drawing/Colours.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace orvandel::engine {

QFont ChartFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans CJK"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Tahoma")});
    font.setPointSize(8);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

namespace {

QImage BlankImage(int width, int height, qreal ratio)
{
    // A fractional ratio rounds up, so that the image covers the whole logical area.
    QImage image(static_cast<int>(std::ceil(width * ratio)), static_cast<int>(std::ceil(height * ratio)),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

} // namespace

QImage BlankChartImage(qreal ratio)
{
    return BlankImage(kChartWidth, kChartHeight, ratio);
}

QImage BlankVolumeImage(qreal ratio)
{
    return BlankImage(kVolumeWidth, kVolumeHeight, ratio);
}

namespace {

QPen MakePen(QRgb colour, int width)
{
    QPen pen{QColor(colour)};
    pen.setWidth(std::max(1, width));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// A hostile reply can put a coordinate anywhere in the 32-bit range, where the sizes and edges
// below would overflow. Far beyond the image a coordinate can be pulled in without changing a
// pixel of a box, an axis-aligned line or a text.
int Near(int coordinate)
{
    constexpr int far = 1 << 24;
    return std::clamp(coordinate, -far, far);
}

// The box of a primitive as Qt's outline rectangle: right and bottom edges exclusive.
QRect OutlineBox(const Primitive& p)
{
    const int left = Near(std::min(p.x1, p.x2));
    const int right = Near(std::max(p.x1, p.x2));
    const int top = Near(std::min(p.y1, p.y2));
    const int bottom = Near(std::max(p.y1, p.y2));
    return QRect(left, top, right - left, bottom - top);
}

// Qt strokes every pen wider than a pixel as a polygon, which takes most of a chart's painting
// time. For the shapes a chart is mostly made of, filled rectangles cover exactly the same pixels
// as the stroke (the painter tests compare both for every size): the inside outline of a box of
// at least twice the pen's width, the 2 × 2 dot with its 3-pixel pen, and lines along an axis.
// Other shapes are stroked as before.
bool FillOutline(QPainter& painter, const QRect& box, int penWidth, const QColor& pen)
{
    if (penWidth == 3 && box.width() == 2 && box.height() == 2) {
        painter.fillRect(box.adjusted(-1, -1, 1, 1), pen);
        return true;
    }
    if (penWidth < 1 || penWidth > 3 || box.width() < 2 * penWidth || box.height() < 2 * penWidth)
        return false;
    const int t = penWidth;
    painter.fillRect(QRect(box.left(), box.top(), box.width(), t), pen);
    painter.fillRect(QRect(box.left(), box.bottom() - t + 1, box.width(), t), pen);
    painter.fillRect(QRect(box.left(), box.top() + t, t, box.height() - 2 * t), pen);
    painter.fillRect(QRect(box.right() - t + 1, box.top() + t, t, box.height() - 2 * t), pen);
    return true;
}

bool FillStraightLine(QPainter& painter, const Primitive& p)
{
    const bool vertical = p.x1 == p.x2;
    const bool horizontal = p.y1 == p.y2;
    if (vertical == horizontal || p.penWidth < 1 || p.penWidth > 3)
        return false;
    const int from = Near(vertical ? std::min(p.y1, p.y2) : std::min(p.x1, p.x2));
    const int to = Near(vertical ? std::max(p.y1, p.y2) : std::max(p.x1, p.x2)); // the end is not drawn
    // A one-pixel pen draws a line of length 0 as a dot.
    if (p.penWidth == 1 && from == to)
        return false;
    const int across = Near(vertical ? p.x1 : p.y1) - (p.penWidth > 1 ? 1 : 0);
    const QRect band =
        vertical ? QRect(across, from, p.penWidth, to - from) : QRect(from, across, to - from, p.penWidth);
    if (!band.isEmpty())
        painter.fillRect(band, QColor(p.pen));
    return true;
}

// Texts on a white ground. A chart repeats many of its texts (the base label on every slot, the
// glyphs of the marks), so their widths are measured once per picture.
class TextPainter
{
public:
    explicit TextPainter(QPainter& painter)
        : painter_(painter), metrics_(painter.font()), height_(metrics_.height()), ascent_(metrics_.ascent())
    {
    }

    void paint(const Primitive& p)
    {
        auto width = widths_.constFind(p.text);
        if (width == widths_.constEnd())
            width = widths_.insert(p.text, metrics_.horizontalAdvance(p.text));
        const int x = Near(p.x1);
        const int y = Near(p.y1);
        painter_.fillRect(QRect(x, y, *width, height_), QColor(colour::white));
        painter_.setPen(QColor(p.pen));
        painter_.drawText(QPoint(x, y + ascent_), p.text);
    }

private:
    QPainter& painter_;
    const QFontMetrics metrics_;
    const int height_;
    const int ascent_;
    QHash<QString, int> widths_;
};

} // namespace

void PaintDisplayList(const DisplayList& list, Canvas canvas, QImage& image)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(ChartFont());
    TextPainter texts(painter);
    for (const Primitive& p : list) {
        if (p.canvas != canvas)
            continue;
        switch (p.kind) {
        case Primitive::Kind::Line:
            if (FillStraightLine(painter, p))
                break;
            painter.setPen(MakePen(p.pen, p.penWidth));
            painter.drawLine(p.x1, p.y1, p.x2, p.y2);
            break;
        case Primitive::Kind::Dot:
        case Primitive::Kind::Rectangle: {
            const QRect box = OutlineBox(p);
            painter.fillRect(box, QColor(p.brush));
            if (FillOutline(painter, box, p.penWidth, QColor(p.pen)))
                break;
            painter.setPen(MakePen(p.pen, p.penWidth));
            painter.setBrush(Qt::NoBrush);
            // The outline runs along the inside of the box.
            const int inset = std::max(1, p.penWidth) / 2;
            painter.drawRect(
                box.adjusted(inset, inset, -inset - (p.penWidth % 2), -inset - (p.penWidth % 2)));
            break;
        }
        case Primitive::Kind::Fill:
            painter.fillRect(OutlineBox(p), QColor(p.brush));
            break;
        case Primitive::Kind::Ellipse:
            painter.setPen(MakePen(p.pen, p.penWidth));
            painter.setBrush(QColor(p.brush));
            painter.drawEllipse(OutlineBox(p).adjusted(0, 0, -1, -1));
            painter.setBrush(Qt::NoBrush);
            break;
        case Primitive::Kind::HalfEllipse:
            painter.setPen(MakePen(p.pen, p.penWidth));
            painter.setBrush(QColor(p.brush));
            // Lower half for a bottom, upper half for a top; Qt's angles run counter-clockwise.
            painter.drawChord(OutlineBox(p).adjusted(0, 0, -1, -1), p.direction > 0 ? 180 * 16 : 0, 180 * 16);
            painter.setBrush(Qt::NoBrush);
            break;
        case Primitive::Kind::Text:
            texts.paint(p);
            break;
        }
    }
}

ChartImages PaintChart(const DisplayList& list, qreal ratio)
{
    ChartImages images{BlankChartImage(ratio), BlankVolumeImage(ratio)};
    PaintDisplayList(list, Canvas::Chart, images.chart);
    PaintDisplayList(list, Canvas::Volume, images.volume);
    return images;
}

} // namespace orvandel::engine
