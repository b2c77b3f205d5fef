#include "engine/drawing/Painter.h"

#include "engine/drawing/Colours.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPen>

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

QImage BlankChartImage()
{
    QImage image(kChartWidth, kChartHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QImage BlankVolumeImage()
{
    QImage image(kVolumeWidth, kVolumeHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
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

// The box of a primitive as Qt's outline rectangle: right and bottom edges exclusive.
QRect OutlineBox(const Primitive& p)
{
    const int left = std::min(p.x1, p.x2);
    const int right = std::max(p.x1, p.x2);
    const int top = std::min(p.y1, p.y2);
    const int bottom = std::max(p.y1, p.y2);
    return QRect(left, top, right - left, bottom - top);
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
        painter_.fillRect(QRect(p.x1, p.y1, *width, height_), QColor(colour::white));
        painter_.setPen(QColor(p.pen));
        painter_.drawText(QPoint(p.x1, p.y1 + ascent_), p.text);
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
            painter.setPen(MakePen(p.pen, p.penWidth));
            painter.drawLine(p.x1, p.y1, p.x2, p.y2);
            break;
        case Primitive::Kind::Dot:
        case Primitive::Kind::Rectangle: {
            const QRect box = OutlineBox(p);
            painter.fillRect(box, QColor(p.brush));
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

ChartImages PaintChart(const DisplayList& list)
{
    ChartImages images{BlankChartImage(), BlankVolumeImage()};
    PaintDisplayList(list, Canvas::Chart, images.chart);
    PaintDisplayList(list, Canvas::Volume, images.volume);
    return images;
}

} // namespace orvandel::engine
