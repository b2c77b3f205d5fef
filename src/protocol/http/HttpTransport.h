#pragma once

#include "protocol/Transport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvandel::protocol {

// One blocking HTTP/1.0 POST of the form lines, joined by "&" and encoded as GBK form lines,
// to `url`, with a fresh connection every time. Follows up to 15 redirects and gives up when
// a read stalls for 4 seconds. Returns the reply body on a success status, or an empty body
// on any failure (no connection, stall, non-success status, too many redirects).
QByteArray PostForm(const QString& url, const QStringList& lines);

// Bounds of a plain download: a server that accepts the connection and then sends nothing, or
// sends without end, must not hold the program.
struct HttpGetLimits {
    qsizetype maxBytes = 8 * 1024 * 1024;
    long connectSeconds = 10;
    long stallSeconds = 10;
};

// One blocking HTTP GET: the body on a success status, empty on any failure or past a limit.
QByteArray HttpGet(const QString& url, const HttpGetLimits& limits = {});

// The service's endpoints over HTTP with libcurl, at the addresses of the environment
// (read on every call, so that a test or the demo may point the client elsewhere).
class HttpTransport : public Transport {
public:
    QByteArray post(const RequestEnvelope& envelope) override;
    QByteArray postToGateway(const QString& message) override;
    QByteArray downloadGroupPicture() override;
};

// "http://<service host>:<picture port>/down/wx.jpg"
QString GroupPictureUrl();

} // namespace orvandel::protocol
