#pragma once

#include <QColor>
#include <QString>

namespace orvandel::chart {

// What follows the variety name in a chart window's caption.
QString ChartCaptionSuffix();

// The readout of a chart image under the mouse: a dashed line through the pointer and a label
// at the right end with the price at that height and its change from the chart's base.
struct HoverReadout {
    bool visible = false;     // inside the active area
    int lineTop = 0;          // top of the line label, in the section's coordinates
    bool textChanged = false; // false: the label keeps its previous caption and place
    QString text;
    int textTop = 0;
    QColor colour;
};

// `imageTop` is where the image sits in the coordinates of the labels; x and y are image pixels.
HoverReadout ComputeHoverReadout(double scale, int base, int x, int y, int imageWidth, int imageHeight,
                                 int imageTop);

// The day summary written under the legend after a query.
struct DaySummary {
    QString volumeHint;  // the hint of the fifteen-minute volume strip, two lines
    QString changeText;  // "相对开盘涨跌幅：…%"
    QColor changeColour;
    double value = 50.0; // the day's long/short value
    QString valueText;   // "当日多空值：…"
    QColor valueColour;
};

// Red above 58, green below 42, black in between.
QColor DayValueColour(double value);
// Red for a rise, green for a fall, black for none.
QColor ChangeColour(double change);

// From the fifteen-minute state's volume ratio and change, and the "合计" cells: the four action
// rows of the main-force table, its net row and the retail net row (each 0 when not a number).
DaySummary ComputeDaySummary(double volumeRatio, double change, const QString totals[4],
                             const QString& mainNet, const QString& retailNet);

} // namespace orvandel::chart
