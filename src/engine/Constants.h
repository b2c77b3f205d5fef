#pragma once

#include <QString>
#include <QStringView>

#include <array>

namespace orvandel::engine {

inline constexpr int kSlotCount = 23;

// The two charts of a window: the day's fifteen-minute slots, and the last 23 trading days (one
// slot a day). The numbers are the ones the render tool and its JSON use.
enum class ChartKind
{
    FifteenMinute = 1,
    TwentyThreeDay = 2,
};

// Slot i (1-based) of the fifteen-minute chart; there is no 10:30 slot (the morning break).
inline const std::array<QString, kSlotCount> TimeSlot = {
    QStringLiteral("21:15"), QStringLiteral("21:30"), QStringLiteral("21:45"), QStringLiteral("22:00"),
    QStringLiteral("22:15"), QStringLiteral("22:30"), QStringLiteral("22:45"), QStringLiteral("23:00"),
    QStringLiteral("09:15"), QStringLiteral("09:30"), QStringLiteral("09:45"), QStringLiteral("10:00"),
    QStringLiteral("10:15"), QStringLiteral("10:45"), QStringLiteral("11:00"), QStringLiteral("11:15"),
    QStringLiteral("11:30"), QStringLiteral("13:45"), QStringLiteral("14:00"), QStringLiteral("14:15"),
    QStringLiteral("14:30"), QStringLiteral("14:45"), QStringLiteral("15:00"),
};

// Slots 1 and 9 open the night and the day session of the fifteen-minute chart; several rules
// treat them and the slot after each apart.
inline bool FirstOfSession(int n)
{
    return n == 1 || n == 9;
}
inline bool SecondOfSession(int n)
{
    return n == 2 || n == 10;
}

// The slot number of a member name "t1" … "t23", or 0 for any other name.
int SlotOfKey(QStringView key);

// Caption of the day columns of the 23-day chart before a reply names them.
inline const QString kDayCaptionPlaceholder = QStringLiteral("----");

} // namespace orvandel::engine
