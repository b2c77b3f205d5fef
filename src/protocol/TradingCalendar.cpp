#include "protocol/TradingCalendar.h"

#include "platform/Clock.h"

namespace orvandel::protocol {

bool IsWeekend(const QDate& date)
{
    return date.dayOfWeek() == Qt::Saturday || date.dayOfWeek() == Qt::Sunday;
}

bool IsOutsideTradingHours(const QDateTime& localTime)
{
    if (IsWeekend(localTime.date()))
        return true;
    // Times compare as "hh:mm:ss" texts; each boundary closes a stretch that is either
    // outside (true) or inside (false) the trading windows.
    static const struct {
        const char* upTo;
        bool outside;
    } kStretches[] = {
        {"09:00:00", true}, {"10:15:20", false}, {"10:30:00", true}, {"11:30:20", false},
        {"13:30:00", true}, {"15:00:20", false}, {"21:00:00", true}, {"23:00:20", false},
    };
    const QString now = localTime.time().toString(QStringLiteral("HH:mm:ss"));
    for (const auto& stretch : kStretches) {
        if (now <= QLatin1String(stretch.upTo))
            return stretch.outside;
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

QDate SignalTradingDate(const QDate& baseDate, const QString& timeOfDay, const QString& cutOver)
{
    const QDate day = timeOfDay < cutOver ? baseDate : baseDate.addDays(1);
    return SkipWeekend(day);
}

} // namespace orvandel::protocol
