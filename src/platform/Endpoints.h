#pragma once

#include <QString>

namespace orvandel::platform {

// Where the client finds the data service and the message gateway. Each value has a
// production default and can be overridden by an environment variable (empty = default):
//   ORVANDEL_SERVICE_HOST    data-service host (HTTP requests, heartbeat, group picture)
//   ORVANDEL_SERVICE_PORT    HTTP port of the data service
//   ORVANDEL_PICTURE_PORT    HTTP port of the group picture
//   ORVANDEL_HEARTBEAT_PORT  the service's UDP port for heartbeats
//   ORVANDEL_SIGNAL_PORT     local UDP port on which pushed signals arrive
//   ORVANDEL_GATEWAY_URL     message gateway address without its query
struct Endpoints
{
    QString serviceHost;
    quint16 servicePort = 0;
    quint16 picturePort = 0;
    quint16 heartbeatPort = 0;
    quint16 signalPort = 0;
    QString gatewayUrl;
};

inline constexpr const char* kDefaultServiceHost = "qh.orvandel.net";
inline constexpr quint16 kDefaultServicePort = 29999;
inline constexpr quint16 kDefaultPicturePort = 80;
inline constexpr quint16 kDefaultHeartbeatPort = 29999;
inline constexpr quint16 kDefaultSignalPort = 30000;
inline constexpr const char* kDefaultGatewayUrl = "http://sms.orvandel.net/message/sendmessage";

// Read from the environment on every call, so a test can point the client elsewhere.
Endpoints endpoints();

// "http://<host>:<port>/QH"
QString ServiceBaseUrl();
QString DataServiceHost();
QString MessageGatewayUrl();

} // namespace orvandel::platform
