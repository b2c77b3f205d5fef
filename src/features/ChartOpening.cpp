/*
 * Turns a window's date mode into the date it shows: nothing for None, the given date, or a
 * signal's trading date.
 */
#include "features/ChartOpening.h"

#include "protocol/TradingCalendar.h"

namespace orvandel::features {

QDate ChartDateMode::chartDate() const
{
    switch (kind) {
    case Kind::None:
        break;
    case Kind::GivenDate:
        return date;
    case Kind::SignalTime:
        return protocol::SignalTradingDate(date, timeOfDay);
    }
    return {};
}

} // namespace orvandel::features
