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

// When a slot ends, with its caption "HH:mm" spelt out at compile time: a fifteen-minute chart
// captions its 23 slots in both tables, and formatting a QTime through the locale cost some 2,700
// instructions a caption.
struct SlotEndEntry
{
    HourMinute time;
    std::array<char16_t, 6> caption; // NUL-terminated, like a string literal
};

constexpr char16_t Digit(int value)
{
    return static_cast<char16_t>(u'0' + value);
}

constexpr SlotEndEntry SlotEndAt(int hour, int minute)
{
    return {{hour, minute},
            {Digit(hour / 10), Digit(hour % 10), u':', Digit(minute / 10), Digit(minute % 10), u'\0'}};
}

// Slot 1 first; there is no 10:30 slot (the morning break).
constexpr std::array<SlotEndEntry, kSlotCount> kSlotEnds{{
    SlotEndAt(21, 15), SlotEndAt(21, 30), SlotEndAt(21, 45), SlotEndAt(22, 0),  SlotEndAt(22, 15),
    SlotEndAt(22, 30), SlotEndAt(22, 45), SlotEndAt(23, 0),  SlotEndAt(9, 15),  SlotEndAt(9, 30),
    SlotEndAt(9, 45),  SlotEndAt(10, 0),  SlotEndAt(10, 15), SlotEndAt(10, 45), SlotEndAt(11, 0),
    SlotEndAt(11, 15), SlotEndAt(11, 30), SlotEndAt(13, 45), SlotEndAt(14, 0),  SlotEndAt(14, 15),
    SlotEndAt(14, 30), SlotEndAt(14, 45), SlotEndAt(15, 0),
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

const SlotEndEntry& SlotEndOf(int slot)
{
    return kSlotEnds[static_cast<std::size_t>(std::clamp(slot, 1, kSlotCount) - 1)];
}

} // namespace

QTime SlotEndTime(int slot)
{
    return ToTime(SlotEndOf(slot).time);
}

QString SlotCaption(int slot)
{
    // The caption's characters are static, so the string needs no allocation, like a literal's.
    const std::array<char16_t, 6>& caption = SlotEndOf(slot).caption;
    return QString::fromRawData(reinterpret_cast<const QChar*>(caption.data()), caption.size() - 1);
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
