#include "protocol/TradingCalendar.h"

#include "platform/Clock.h"

#include <algorithm>
#include <array>

namespace orvandel::protocol {
namespace {

struct HourMinute
{
    int hour;
    int minute;
};

// Slot 1 first; there is no 10:30 slot (the morning break).
constexpr std::array<HourMinute, kSlotCount> kSlotEnds{{
    {21, 15}, {21, 30}, {21, 45}, {22, 0},  {22, 15}, {22, 30}, {22, 45}, {23, 0},
    {9, 15},  {9, 30},  {9, 45},  {10, 0},  {10, 15}, {10, 45}, {11, 0},  {11, 15},
    {11, 30}, {13, 45}, {14, 0},  {14, 15}, {14, 30}, {14, 45}, {15, 0},
}};

// The four sessions of a weekday in the order of the clock: when each opens, its first and its
// last slot.
struct Session
{
    HourMinute opening;
    int firstSlot;
    int lastSlot;
};
constexpr std::array<Session, 4> kSessions{{
    {{9, 0}, kLastEveningSlot + 1, 13},
    {{10, 30}, 14, 17},
    {{13, 30}, 18, kSlotCount},
    {{21, 0}, 1, kLastEveningSlot},
}};

// A session's window stays open this long after its last slot ends.
constexpr int kClosingGraceSeconds = 20;

QTime ToTime(HourMinute t)
{
    return QTime(t.hour, t.minute);
}

} // namespace

QTime SlotEndTime(int slot)
{
    return ToTime(kSlotEnds[static_cast<std::size_t>(std::clamp(slot, 1, kSlotCount) - 1)]);
}

QString SlotCaption(int slot)
{
    return SlotEndTime(slot).toString(QStringLiteral("HH:mm"));
}

QDateTime SlotEnd(const QDate& tradingDate, int slot)
{
    return QDateTime(SlotDay(tradingDate, slot), SlotEndTime(slot));
}

QDate SlotDay(const QDate& tradingDate, int slot)
{
    return slot <= kLastEveningSlot ? PreviousTradingDate(tradingDate) : tradingDate;
}

QTime SlotStartTime(int slot)
{
    slot = std::clamp(slot, 1, kSlotCount);
    for (const Session& session : kSessions) {
        if (session.firstSlot == slot)
            return ToTime(session.opening);
    }
    return SlotEndTime(slot - 1);
}

int SlotHolding(const QTime& timeOfDay)
{
    if (!timeOfDay.isValid())
        return 0;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        if (timeOfDay > SlotStartTime(slot) && timeOfDay <= SlotEndTime(slot))
            return slot;
    }
    return 0;
}

bool IsWeekend(const QDate& date)
{
    return date.dayOfWeek() == Qt::Saturday || date.dayOfWeek() == Qt::Sunday;
}

bool IsOutsideTradingHours(const QDateTime& localTime)
{
    if (IsWeekend(localTime.date()))
        return true;
    // Whole seconds: a window's last second counts in full.
    const QTime clock = localTime.time();
    const QTime now(clock.hour(), clock.minute(), clock.second());
    for (const Session& session : kSessions) {
        const QTime closing = SlotEndTime(session.lastSlot).addSecs(kClosingGraceSeconds);
        if (now > ToTime(session.opening) && now <= closing)
            return false;
    }
    return true;
}

bool IsOutsideTradingHours()
{
    return IsOutsideTradingHours(platform::Clock::current().now());
}

QDate SkipWeekend(const QDate& date)
{
    QDate d = date;
    while (d.isValid() && IsWeekend(d))
        d = d.addDays(1);
    return d;
}

QDate PreviousTradingDate(const QDate& date)
{
    QDate d = date.addDays(-1);
    while (IsWeekend(d))
        d = d.addDays(-1);
    return d;
}

QDate NextTradingDate(const QDate& date)
{
    return SkipWeekend(date.addDays(1));
}

QTime EveningSessionOpening()
{
    return ToTime(kSessions.back().opening);
}

QDate TradingDateOf(const QDate& baseDate, const QTime& timeOfDay, const QTime& cutOver)
{
    const QDate day = timeOfDay < cutOver ? baseDate : baseDate.addDays(1);
    return SkipWeekend(day);
}

QDate SignalTradingDate(const QDate& baseDate, const QString& timeOfDay, const QString& cutOver)
{
    // Compared as texts, as the service's times are: for "hh:mm" and "hh:mm:ss" alike the text order
    // is the order of the clock, and a text that is no time at all ("24:00", "bad") still lands on a
    // definite day instead of silently counting as the morning.
    const QDate day = timeOfDay < cutOver ? baseDate : baseDate.addDays(1);
    return SkipWeekend(day);
}

} // namespace orvandel::protocol
