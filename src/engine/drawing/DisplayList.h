#pragma once

#include <QRect>
#include <QRgb>
#include <QString>

#include <vector>

namespace orvandel::engine {

enum class Canvas
{
    Chart,
    Volume
};

// What a drawn shape stands for, when it stands for a mark the trader reads.
enum class ShapeRole
{
    None,
    LongShortEye,
    VolumeDot,
    TurningPoint
};

// One drawing operation. Rectangles and ellipses use (left, top, right, bottom) with the
// right and bottom edges exclusive.
struct Primitive
{
    enum class Kind
    {
        Line,        // from (x1, y1) to (x2, y2) with the pen
        Dot,         // a small square: outlined with the pen and filled with the brush, both one colour
        Rectangle,   // outlined with the pen, filled with the brush
        Fill,        // filled with the brush, no outline
        Ellipse,     // inside the box, outlined with the pen, filled with the brush
        HalfEllipse, // lower (direction 1) or upper (direction −1) half of the box's ellipse
        Text,        // top-left at (x1, y1), on a white background
    };

    Kind kind = Kind::Line;
    Canvas canvas = Canvas::Chart;
    int slot = 0; // 0 for drawings that belong to no slot
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QRgb pen = 0xff000000;
    int penWidth = 1;
    QRgb brush = 0xffffffff;
    QString text;
    ShapeRole role = ShapeRole::None;
    int direction = 0;

    QRect box() const { return QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)); }
};

using DisplayList = std::vector<Primitive>;

} // namespace orvandel::engine
