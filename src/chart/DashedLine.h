#pragma once

#include <QLabel>
#include <QPainter>

namespace orvandel::chart {

// The hover line of a chart section: dashes in the text colour across the label's whole width,
// through its second row (the row of the mouse), the rest see-through. Painted rather than typed
// as dashes, whose glyphs would decide how far the line reaches.
class DashedLine : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QPen pen(palette().color(QPalette::WindowText), 1);
        pen.setDashPattern({3, 2});
        painter.setPen(pen);
        painter.drawLine(0, 1, width() - 1, 1);
    }
};

} // namespace orvandel::chart
