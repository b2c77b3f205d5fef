/*
 * Defines the service's three logging categories and formats a host-order IPv4 address as dotted
 * text for log lines.
 */
#include "service/Logging.h"

namespace orvandel::service {

Q_LOGGING_CATEGORY(lcHttp, "orvandel.service.http")
Q_LOGGING_CATEGORY(lcRequests, "orvandel.service.requests")
Q_LOGGING_CATEGORY(lcSignals, "orvandel.service.signals")

QString DottedAddress(quint32 address)
{
    // The highest byte comes first: 0x0A000001 gives 10.0.0.1.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xff)
        .arg((address >> 8) & 0xff)
        .arg(address & 0xff);
}

} // namespace orvandel::service
