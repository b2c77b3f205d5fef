#pragma once

#include <QRgb>
#include <QString>

#include <array>

namespace orvandel::engine {

inline constexpr int kSlotCount = 23;
inline constexpr int ChartMidY = 100;
inline constexpr int VolumeBarBase = 30;
inline constexpr int PlotWidth = 956;
inline constexpr int kSlotStep = 42; // Round(PlotWidth / 23)
inline constexpr int kZeroLineEnd = PlotWidth + 20;
inline constexpr int kBaseLabelX = PlotWidth + 24;

inline constexpr int kChartWidth = 1032;
inline constexpr int kChartHeight = 200;
inline constexpr int kVolumeWidth = 1020;
inline constexpr int kVolumeHeight = 30;

// The two charts of a window: the day's fifteen-minute slots, and the last 23 trading days (one
// slot a day). The numbers are the ones the render tool and its JSON use.
enum class ChartKind
{
    FifteenMinute = 1,
    TwentyThreeDay = 2,
};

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

// Slot i (1-based) of the fifteen-minute chart; there is no 10:30 slot (the morning break).
inline const std::array<QString, kSlotCount> TimeSlot = {
    QStringLiteral("21:15"), QStringLiteral("21:30"), QStringLiteral("21:45"), QStringLiteral("22:00"),
    QStringLiteral("22:15"), QStringLiteral("22:30"), QStringLiteral("22:45"), QStringLiteral("23:00"),
    QStringLiteral("09:15"), QStringLiteral("09:30"), QStringLiteral("09:45"), QStringLiteral("10:00"),
    QStringLiteral("10:15"), QStringLiteral("10:45"), QStringLiteral("11:00"), QStringLiteral("11:15"),
    QStringLiteral("11:30"), QStringLiteral("13:45"), QStringLiteral("14:00"), QStringLiteral("14:15"),
    QStringLiteral("14:30"), QStringLiteral("14:45"), QStringLiteral("15:00"),
};

// The slot number of a member name "t1" … "t23", or 0 for any other name.
int SlotOfKey(QStringView key);

// Caption of the day columns of the 23-day chart before a reply names them.
inline const QString kDayCaptionPlaceholder = QStringLiteral("----");

} // namespace orvandel::engine
