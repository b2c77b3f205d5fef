#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace orvandel::protocol {

// A trading date has 23 fifteen-minute slots: 1-8 in the evening session of the weekday before
// (21:15 to 23:00), 9-23 on the date itself (09:15 to 15:00, without 10:30 and lunch).
inline constexpr int kSlotCount = 23;
inline constexpr int kLastEveningSlot = 8;

// When slot 1..23 ends, as a time of day; slots outside that range are clamped.
QTime SlotEndTime(int slot);
// The same as "HH:mm", the caption of the slot's column: "21:15" … "15:00".
QString SlotCaption(int slot);
// When slot 1..23 of a trading date ends: slots 1-8 in the evening of the previous weekday,
// 9-23 on the date itself.
QDateTime SlotEnd(const QDate& tradingDate, int slot);
// The calendar day on which slot 1..23 of a trading date runs (the previous weekday for 1-8).
QDate SlotDay(const QDate& tradingDate, int slot);
// When slot 1..23 opens: when the slot before it ends, or its session's opening for the first slot
// of a session (1, 9, 14 and 18). A slot holds the times after its start up to its end.
QTime SlotStartTime(int slot);
// The slot that holds a time of day (09:00:01 to 09:15:00 is slot 9), or 0 for a time outside
// every session.
int SlotHolding(const QTime& timeOfDay);

// Weekends only: public holidays are not modelled.
bool IsWeekend(const QDate& date);

// True on a weekend, and on a weekday outside the four trading windows, each from its session's
// opening to 20 seconds after its last slot ends, to the second:
// (09:00:00, 10:15:20], (10:30:00, 11:30:20], (13:30:00, 15:00:20], (21:00:00, 23:00:20].
bool IsOutsideTradingHours(const QDateTime& localTime);
// Reads the platform clock.
bool IsOutsideTradingHours();

// The date itself, or the following Monday when it falls on a weekend.
QDate SkipWeekend(const QDate& date);
// The weekday before and after a date.
QDate PreviousTradingDate(const QDate& date);
QDate NextTradingDate(const QDate& date);

// When the evening session opens; from then on, the evening's trading belongs to the next day.
QTime EveningSessionOpening();

// The trading date of a time of day on `baseDate`: from `cutOver` on, the next day's; weekends
// move to Monday.
QDate TradingDateOf(const QDate& baseDate, const QTime& timeOfDay,
                    const QTime& cutOver = EveningSessionOpening());
// The same for a time of day as a signal carries it ("hh:mm", or "hh:mm:ss" in records), compared
// as text with the cut-over: any text from "21:00" on, such as "21:30:00" or "24:00", belongs to the
// next trading day.
QDate SignalTradingDate(const QDate& baseDate, const QString& timeOfDay,
                        const QString& cutOver = QStringLiteral("21:00"));

} // namespace orvandel::protocol
