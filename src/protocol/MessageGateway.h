#pragma once

#include <QLatin1String>
#include <QString>

namespace orvandel::protocol {

// The message gateway that sends verification codes by text message: a POST of bare JSON
// text to its address with the query keys `access_token` and `cid`.
namespace gateway {
inline constexpr QLatin1String accessToken{"access_token"};
inline constexpr QLatin1String channel{"cid"};
inline constexpr QLatin1String recipient{"touser"};
inline constexpr QLatin1String check{"check"};
inline constexpr QLatin1String templateId{"template_id"};
inline constexpr QLatin1String data{"data"};
inline constexpr QLatin1String code{"code"}; // inside `data`
inline constexpr QLatin1String errorCode{"errcode"};
inline constexpr QLatin1String errorMessage{"errmsg"};
} // namespace gateway

// The client's access token and channel.
inline constexpr QLatin1String kGatewayToken{"qvd"};
inline constexpr QLatin1String kGatewayChannel{"2"};

// `address` with the client's token and channel as its query.
QString GatewayRequestUrl(const QString& address);

// The last 4 characters of the MD5 of characters 2 to 10 of the number followed by the token.
QString GatewayCheck(const QString& mobile, const QString& token = kGatewayToken);

// The bare JSON text that asks the gateway to send `code` to `mobile`.
QString GatewayMessage(const QString& mobile, const QString& code);

} // namespace orvandel::protocol
