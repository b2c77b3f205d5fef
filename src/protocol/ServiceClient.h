#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvandel::protocol {

class RequestEnvelope;

// One blocking HTTP/1.0 POST of the form lines to `url`, with a fresh connection every time.
// Follows up to 15 redirects and gives up when a read stalls for 4 seconds. Returns the reply
// body decoded from UTF-8 and passed through GBK, or empty text on any failure (no
// connection, stall, non-success status, too many redirects, a body that is not UTF-8).
QString PostForm(const QString& url, const QStringList& lines);

// Bounds of a plain download: a server that accepts the connection and then sends nothing, or
// sends without end, must not hold the program.
struct HttpGetLimits {
    qsizetype maxBytes = 8 * 1024 * 1024;
    long connectSeconds = 10;
    long stallSeconds = 10;
};

// One blocking HTTP GET: the body on a success status, empty on any failure or past a limit.
QByteArray HttpGet(const QString& url, const HttpGetLimits& limits = {});

// Posts the envelope as the form field `data` to the data service.
QString PostEnvelope(const RequestEnvelope& envelope);

} // namespace orvandel::protocol
