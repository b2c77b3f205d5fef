/*
 * Builds the endpoints from environment variables, falling back to the default for each one that
 * is unset, blank or unreadable. Every accessor reads the environment again on each call.
 */
#include "platform/Endpoints.h"

#include <QByteArray>
#include <QtGlobal>

namespace orvandel::platform {
namespace {

QString textOr(const char* name, const char* fallback)
{
    // Surrounding whitespace is trimmed, so a value of spaces alone counts as empty.
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

quint16 portOr(const char* name, quint16 fallback)
{
    bool ok = false;
    const uint value = qEnvironmentVariable(name).trimmed().toUInt(&ok);
    // A port must parse as a whole number from 1 to 65535; "0", "70000" or "abc" all give the
    // fallback.
    return ok && value > 0 && value <= 65535 ? static_cast<quint16>(value) : fallback;
}

} // namespace

Endpoints endpoints()
{
    Endpoints e;
    e.serviceHost = textOr("ORVANDEL_SERVICE_HOST", kDefaultServiceHost);
    e.servicePort = portOr("ORVANDEL_SERVICE_PORT", kDefaultServicePort);
    e.picturePort = portOr("ORVANDEL_PICTURE_PORT", kDefaultPicturePort);
    e.heartbeatPort = portOr("ORVANDEL_HEARTBEAT_PORT", kDefaultHeartbeatPort);
    e.signalPort = portOr("ORVANDEL_SIGNAL_PORT", kDefaultSignalPort);
    e.gatewayUrl = textOr("ORVANDEL_GATEWAY_URL", kDefaultGatewayUrl);
    return e;
}

QString ServiceBaseUrl()
{
    const Endpoints e = endpoints();
    return QStringLiteral("http://%1:%2/QH").arg(e.serviceHost).arg(e.servicePort);
}

QString DataServiceHost()
{
    return endpoints().serviceHost;
}

QString MessageGatewayUrl()
{
    return endpoints().gatewayUrl;
}

} // namespace orvandel::platform
