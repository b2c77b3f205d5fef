#pragma once

#include <QRgb>
#include <QString>

namespace orvandel::engine {

// The chart image: prices around a zero line at y 100, the slots every 42 pixels from x 42.
inline constexpr int kChartWidth = 1032;
inline constexpr int kChartHeight = 200;
inline constexpr int kVolumeWidth = 1020;
inline constexpr int kVolumeHeight = 30;
inline constexpr int ChartMidY = 100;    // the zero line: the base price, a net of 0
inline constexpr int VolumeBarBase = 30; // the bottom edge of the volume image
inline constexpr int PlotWidth = 956;
inline constexpr int kSlotStep = 42; // Round(PlotWidth / 23)
inline constexpr int kZeroLineEnd = PlotWidth + 20;
inline constexpr int kBaseLabelX = PlotWidth + 24;

namespace colour {
inline constexpr QRgb grey = qRgb(128, 128, 128);
inline constexpr QRgb pink = qRgb(255, 0, 255);
inline constexpr QRgb blue = qRgb(0, 0, 255);
inline constexpr QRgb white = qRgb(255, 255, 255);
inline constexpr QRgb black = qRgb(0, 0, 0);
inline constexpr QRgb green = qRgb(0, 128, 0);
inline constexpr QRgb red = qRgb(255, 0, 0);
inline constexpr QRgb lime = qRgb(0, 255, 0);
inline constexpr QRgb yellow = qRgb(255, 255, 0);
// Rising, long and bullish are red, falling, short and bearish green, wherever the program
// shows them: charts, grids, pop-ups.
inline constexpr QRgb rising = red;
inline constexpr QRgb falling = green;
} // namespace colour

// Texts the chart writes next to its candles.
inline const QString kLongGlyph = QStringLiteral("多");
inline const QString kShortGlyph = QStringLiteral("空");
inline const QString kStarGlyph = QStringLiteral("★");
inline const QString kNeedleGlyph = QStringLiteral("针");
inline const QString kBreakoutGlyph = QStringLiteral("突");
inline const QString kOpenPrefix = QStringLiteral("开 ");
inline const QString kCloseArrow = QStringLiteral("←");
inline const QString kBalanceGlyph = QStringLiteral("≡");

} // namespace orvandel::engine
