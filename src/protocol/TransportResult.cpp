/*
 * Turns a TransportError into a short line for the log. An HTTP status is always shown as its
 * number; otherwise the error's own detail takes precedence, and the kind in words is used only
 * when there is no detail.
 */
#include "protocol/TransportResult.h"

namespace orvandel::protocol {

namespace {

QString kindInWords(TransportError::Kind kind)
{
    switch (kind) {
    case TransportError::Kind::ConnectFailed:
        return QStringLiteral("connect failed");
    case TransportError::Kind::TimedOut:
        return QStringLiteral("deadline passed");
    case TransportError::Kind::Stalled:
        return QStringLiteral("stall limit");
    case TransportError::Kind::TooLarge:
        return QStringLiteral("size cap");
    case TransportError::Kind::HttpStatus:
        return QStringLiteral("status");
    case TransportError::Kind::RedirectRefused:
        return QStringLiteral("redirect refused");
    case TransportError::Kind::Broken:
        return QStringLiteral("broken off");
    case TransportError::Kind::Abandoned:
        return QStringLiteral("abandoned");
    }
    // Reached only for a Kind value outside the listed enumerators.
    return QStringLiteral("failed");
}

} // namespace

QString TransportError::describe() const
{
    // Any detail is ignored for a status error: 404 gives "status 404".
    if (kind == Kind::HttpStatus)
        return QStringLiteral("status %1").arg(httpStatus);
    return detail.isEmpty() ? kindInWords(kind) : detail;
}

} // namespace orvandel::protocol
