#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace orvandel::protocol {

// Weekends only: public holidays are not modelled.
bool IsWeekend(const QDate& date);

// True on a weekend, and on a weekday outside the four trading windows
// (09:00:00, 10:15:20], (10:30:00, 11:30:20], (13:30:00, 15:00:20], (21:00:00, 23:00:20].
bool IsOutsideTradingHours(const QDateTime& localTime);
// Reads the platform clock.
bool IsOutsideTradingHours();

// The date itself, or the following Monday when it falls on a weekend.
QDate SkipWeekend(const QDate& date);

// The trading date of a time of day "hh:mm" on `baseDate`: from `cutOver` on, the evening's
// trading belongs to the next day; weekends move to Monday.
QDate SignalTradingDate(const QDate& baseDate, const QString& timeOfDay,
                        const QString& cutOver = QStringLiteral("21:00"));

} // namespace orvandel::protocol
