#pragma once

#include "protocol/Transport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QObject;
class QThreadPool;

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
// (read on every call, so that a test or the demo may point the client elsewhere). Each request
// runs the blocking transfer on a worker thread of its own and comes back through the event loop;
// a request whose receiver is gone, or that is still running when the transport goes, is broken
// off within about a second.
class HttpTransport : public Transport {
public:
    HttpTransport();
    // Breaks off the requests still running and waits for their threads to end.
    ~HttpTransport() override;
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    void post(const RequestEnvelope& envelope, QObject* receiver, ReplyHandler done) override;
    void postToGateway(const QString& message, QObject* receiver, ReplyHandler done) override;
    void downloadGroupPicture(QObject* receiver, ReplyHandler done) override;

    // The same requests, waiting for the reply: for tests and benchmarks that talk to the service
    // without a window.
    QByteArray post(const RequestEnvelope& envelope);
    QByteArray postToGateway(const QString& message);
    QByteArray downloadGroupPicture();

private:
    // A blocking transfer that asks `abandoned` whether its answer is still wanted.
    using Work = std::function<QByteArray(const std::function<bool()>& abandoned)>;
    void runInBackground(QObject* receiver, ReplyHandler done, Work work);

    std::shared_ptr<std::atomic<bool>> closing_;
    // Owns the objects through which replies come back to this thread, one per request running.
    std::unique_ptr<QObject> deliveries_;
    std::unique_ptr<QThreadPool> workers_;
};

// "http://<service host>:<picture port>/down/wx.jpg"
QString GroupPictureUrl();

} // namespace orvandel::protocol
