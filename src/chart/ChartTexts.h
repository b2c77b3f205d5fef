#pragma once

#include <QColor>
#include <QDate>
#include <QString>

#include <array>
#include <cstdint>

namespace orvandel::chart {

// What follows the variety name in a chart window's caption.
QString ChartCaptionSuffix();

// The readout of a chart image under the mouse: a dashed line through the pointer and a label
// at the right end with the price at that height and its change from the chart's base.
struct HoverReadout
{
    bool visible = false;     // inside the active area
    int lineTop = 0;          // top of the line label, in the section's coordinates
    bool textChanged = false; // false: the label keeps its previous caption and place
    QString text;
    int textTop = 0;
    QColor colour;
};

// `imageTop` is where the image sits in the coordinates of the labels; x and y are image pixels.
// The price is held to what a 32-bit price can be, however far the pointer is from the base.
HoverReadout ComputeHoverReadout(double scale, int base, int x, int y, int imageWidth, int imageHeight,
                                 int imageTop);

// The date of a 23-day chart's day caption ("MM-dd"): the latest such day on or before
// `lastDay`, the last day the chart can show. An invalid date for any other caption.
QDate DayOfCaption(const QString& caption, const QDate& lastDay);

// The day summary written under the legend after a query.
struct DaySummary
{
    QString volumeHint; // the hint of the fifteen-minute volume strip, two lines
    QString changeText; // "相对开盘涨跌幅：…%"
    QColor changeColour;
    double value = 50.0; // the day's long/short value
    QString valueText;   // "当日多空值：…"
    QColor valueColour;
};

// Red above 58, green below 42, black in between.
QColor DayValueColour(double value);
// Red for a rise, green for a fall, black for none.
QColor ChangeColour(double change);

// The "合计" column of the fifteen-minute tables as the window shows it.
struct SubItemTotals
{
    std::array<std::int64_t, 4> mainActions{}; // 多开, 多平, 空开, 空平 of the main-force table
    std::int64_t mainNet = 0;
    std::int64_t retailNet = 0;
};

// From the fifteen-minute state's volume ratio and change, and the totals of its tables. The
// value works on 32-bit counts: a total that does not fit one counts as 0, like a cell that is
// not a number.
DaySummary ComputeDaySummary(double volumeRatio, double change, const SubItemTotals& totals);

} // namespace orvandel::chart
