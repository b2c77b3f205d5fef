/*
 * Turns engine numbers into what a chart window shows: the caption suffix, the hover readout's
 * price and change at a pointer height, the day summary's long/short value and texts, and the date
 * behind a day caption. Each function works only on its arguments and the fixed inks and strings
 * read at load. Counts from tables pass through a 32-bit guard before they reach the engine.
 */
#include "chart/ChartTexts.h"

#include "engine/Numeric.h"
#include "engine/SubItemTables.h"
#include "engine/drawing/Colours.h"
#include "session/Session.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace orvandel::chart {
namespace {

const QColor kRising(engine::colour::rising);
const QColor kFalling(engine::colour::falling);
const QColor kBlack(0, 0, 0);

// A total outside the 32-bit range counts as 0 rather than being cut down, so 3,000,000,000 gives
// 0.
std::int32_t countOf(std::int64_t total)
{
    const bool fits = total >= std::numeric_limits<std::int32_t>::min() &&
                      total <= std::numeric_limits<std::int32_t>::max();
    return fits ? static_cast<std::int32_t>(total) : 0;
}

// The base moved by a pointer offset, in 64 bits so that a base near the top of the range
// cannot overflow, then held to the range of a price field.
std::int32_t priceAt(int base, std::int32_t offset)
{
    const std::int64_t price = std::int64_t{base} + offset;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(price, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace

QString ChartCaptionSuffix()
{
    return QStringLiteral("主连 (统计由Orvandel ") + QString::fromLatin1(session::kHomePage) +
           QStringLiteral("-提供)");
}

HoverReadout ComputeHoverReadout(double scale, int base, int x, int y, int imageWidth, int imageHeight,
                                 int imageTop)
{
    HoverReadout readout;
    // The active area leaves margins of 14 pixels at the left, 24 at the right, 3 at the top and 6
    // at the bottom; outside it nothing else is set.
    readout.visible = x > 14 && x < imageWidth - 24 && y > 3 && y < imageHeight - 6;
    if (!readout.visible)
        return readout;
    readout.lineTop = imageTop + y - 1;
    // Without a scale or a positive base, the line still moves but textChanged stays false, so the
    // label keeps its caption; this also keeps the divisions below from dividing by zero.
    if (scale == 0.0 || base <= 0)
        return readout;

    // Pixels above the chart's middle over the scale give the offset from the base: base 4000,
    // scale 0.5 and y 20 above the middle give 4040, and a change of 40 × 100 / 4000 = 1%.
    const std::int32_t price = priceAt(base, engine::RoundToInt((engine::ChartMidY - y) / scale));
    const double change = engine::RoundTo2((static_cast<double>(price) - base) * 100.0 / base);
    readout.textChanged = true;
    readout.text =
        QString::number(price) + QStringLiteral("\r\n") + engine::FormatShortest(change) + QLatin1Char('%');
    readout.textTop = readout.lineTop - 7;
    readout.colour = y < engine::ChartMidY ? kRising : kFalling;
    return readout;
}

QColor DayValueColour(double value)
{
    // Exactly 58 and exactly 42 both stay black.
    return value > 58 ? kRising : value < 42 ? kFalling : kBlack;
}

QColor ChangeColour(double change)
{
    return change > 0 ? kRising : change < 0 ? kFalling : kBlack;
}

DaySummary ComputeDaySummary(double volumeRatio, double change, const SubItemTotals& totals)
{
    DaySummary summary;
    std::int64_t total = 0;
    // Each action is guarded by countOf before the 64-bit sum, which engine::Wrap32 then brings
    // back to 32 bits.
    for (const std::int64_t action : totals.mainActions)
        total += countOf(action);
    summary.value = engine::LongShortValue(engine::Wrap32(total), countOf(totals.mainNet),
                                           countOf(totals.retailNet), engine::ChartKind::TwentyThreeDay);

    summary.changeText =
        QStringLiteral("相对开盘涨跌幅：") + engine::FormatShortest(change) + QLatin1Char('%');
    // The ratio is rounded to one decimal, and the change text becomes the hint's second line.
    summary.volumeHint = QStringLiteral("15分钟最大量是昨日均量的") +
                         engine::FormatShortest(engine::RoundTo1(volumeRatio)) + QStringLiteral("倍\n") +
                         summary.changeText;
    summary.changeColour = ChangeColour(change);

    summary.valueText = QStringLiteral("当日多空值：") + engine::FormatShortest(summary.value);
    summary.valueColour = DayValueColour(summary.value);
    return summary;
}

QDate DayOfCaption(const QString& caption, const QDate& lastDay)
{
    static const QRegularExpression monthDay(QStringLiteral("^(\\d{2})-(\\d{2})$"));
    const QRegularExpressionMatch match = monthDay.match(caption);
    if (!match.hasMatch() || !lastDay.isValid())
        return {};
    const int month = match.captured(1).toInt();
    const int day = match.captured(2).toInt();
    // The chart spans about five weeks, so the day is in the year of the last day or the one before.
    for (const int year : {lastDay.year(), lastDay.year() - 1}) {
        const QDate date(year, month, day);
        if (date.isValid() && date <= lastDay)
            return date;
    }
    return {};
}

} // namespace orvandel::chart
