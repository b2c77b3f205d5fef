#pragma once

#include "protocol/Transport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

namespace orvandel::protocol {

// Bounds of one form post: no server, dead, slow or hostile, may hold the program for long,
// fill its memory, or lead the form (which may carry a password) to another host.
struct PostFormLimits {
    std::chrono::milliseconds connect{10'000};  // to establish each connection
    std::chrono::milliseconds deadline{20'000}; // for the whole request, redirects included
    std::chrono::milliseconds stall{4'000};     // without a byte moving, once connected
    qsizetype maxBytes = 4 * 1024 * 1024;       // of a reply body; a real one is a few KB
    int maxRedirects = 15;                      // each to the host and port of `url`
};

// One blocking HTTP/1.0 POST of the form lines, joined by "&" and encoded as GBK form lines,
// to `url`, with a fresh connection every time. Follows redirects within the same host and
// port, over http or https. Returns the reply body on a success status, or an empty body on any
// failure (no connection, past a limit, non-success status, a redirect elsewhere or one too many).
QByteArray PostForm(const QString& url, const QStringList& lines, const PostFormLimits& limits = {});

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
