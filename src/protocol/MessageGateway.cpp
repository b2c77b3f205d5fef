#include "protocol/MessageGateway.h"

#include "protocol/RequestEnvelope.h"
#include "protocol/TextEncoders.h"

namespace orvandel::protocol {
namespace {

// A JSON string for the message. Besides the usual escapes, "=" is written as \u003d: the
// transport form-encodes any line holding an "=", and the gateway expects bare JSON.
QString messageString(const QString& value)
{
    QString escaped = EscapeJsonString(value);
    escaped.replace(QLatin1Char('='), QStringLiteral("\\u003d"));
    return escaped;
}

} // namespace

QString GatewayRequestUrl(const QString& address)
{
    return address + QLatin1Char('?') + gateway::accessToken + QLatin1Char('=') + kGatewayToken +
           QLatin1Char('&') + gateway::channel + QLatin1Char('=') + kGatewayChannel;
}

QString GatewayCheck(const QString& mobile, const QString& token)
{
    return Md5Hex(mobile.mid(1, 9) + token).right(4);
}

QString GatewayMessage(const QString& mobile, const QString& code)
{
    return QStringLiteral("{\"%1\":%2,\"%3\":%4,\"%5\":\"2\",\"%6\":{\"%7\":%8}}")
        .arg(gateway::recipient, messageString(mobile), gateway::check, messageString(GatewayCheck(mobile)),
             gateway::templateId, gateway::data, gateway::code, messageString(code));
}

} // namespace orvandel::protocol
