#pragma once

#include "protocol/TradingCalendar.h"

#include <QString>
#include <QStringView>

#include <array>

namespace orvandel::engine {

// The slot table is the trading calendar's: 23 slots, their end times and captions.
using protocol::kSlotCount;

// The two charts of a window: the day's fifteen-minute slots, and the last 23 trading days (one
// slot a day). The numbers are the ones the render tool and its JSON use.
enum class ChartKind
{
    FifteenMinute = 1,
    TwentyThreeDay = 2,
};

// Slots 1 and 9 open the night and the day session of the fifteen-minute chart; several rules
// treat them and the slot after each apart.
inline bool FirstOfSession(int n)
{
    return n == 1 || n == protocol::kLastEveningSlot + 1;
}
inline bool SecondOfSession(int n)
{
    return n == 2 || n == protocol::kLastEveningSlot + 2;
}

// The slot number of a member name "t1" … "t23", or 0 for any other name.
int SlotOfKey(QStringView key);

// Caption of the day columns of the 23-day chart before a reply names them.
inline const QString kDayCaptionPlaceholder = QStringLiteral("----");

} // namespace orvandel::engine
