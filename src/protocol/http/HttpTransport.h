#pragma once

#include "protocol/Transport.h"
#include "protocol/TransportResult.h"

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
struct PostFormLimits
{
    std::chrono::milliseconds connect{10'000};  // to establish each connection
    std::chrono::milliseconds deadline{20'000}; // for the whole request, redirects included
    std::chrono::milliseconds stall{4'000};     // without a byte moving, once connected
    qsizetype maxBytes = 4 * 1024 * 1024;       // of a reply body; a real one is a few KB
    int maxRedirects = 15;                      // each to the host and port of `url`
};

// One blocking HTTP/1.0 POST of the form lines, joined by "&" and encoded as GBK form lines,
// to `url`, with a fresh connection every time. Follows redirects within the same host and
// port, over http or https. Returns the reply body on a success status, or why there is none
// (no connection, past a limit, non-success status, a redirect elsewhere or one too many).
TransportResult PostForm(const QString& url, const QStringList& lines, const PostFormLimits& limits = {});

// Bounds of a plain download: a server that accepts the connection and then sends nothing, or
// sends without end, must not hold the program.
struct HttpGetLimits
{
    std::chrono::milliseconds connect{10'000}; // to establish the connection
    std::chrono::milliseconds stall{10'000};   // without a byte moving, once connected
    qsizetype maxBytes = 8 * 1024 * 1024;      // of the body
};

// One blocking HTTP GET: the body on a success status, or why there is none.
TransportResult HttpGet(const QString& url, const HttpGetLimits& limits = {});

// The bounds of an HttpTransport: those of each kind of request, and how many run at once.
struct HttpTransportLimits
{
    PostFormLimits post;    // the data service and the message gateway
    HttpGetLimits download; // the group picture
    // Each window runs one request at a time and the program has few windows, so this is never
    // reached in use; it keeps a flood of requests from spawning threads without end. Requests
    // past it wait in turn, none is dropped.
    int maxThreads = 16;
};

// The service's endpoints over HTTP with libcurl, at the addresses of the environment
// (read on every call, so that a test or the demo may point the client elsewhere). Each request
// runs the blocking transfer on a worker thread and comes back through the event loop. A request
// whose receiver is gone before it starts is dropped without being sent; one whose receiver goes,
// or that is still running when the transport goes, is broken off within about a second.
class HttpTransport : public Transport
{
public:
    explicit HttpTransport(const HttpTransportLimits& limits = {});
    // Drops the requests still waiting, breaks off those running and waits for their threads to end.
    ~HttpTransport() override;
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    void post(const RequestEnvelope& envelope, QObject* receiver, ReplyHandler done) override;
    void postToGateway(const QString& message, QObject* receiver, ReplyHandler done) override;
    void downloadGroupPicture(QObject* receiver, ReplyHandler done) override;

    // The same requests, waiting for the reply: for tests and benchmarks that talk to the service
    // without a window.
    TransportResult post(const RequestEnvelope& envelope);
    TransportResult postToGateway(const QString& message);
    TransportResult downloadGroupPicture();

private:
    // A blocking transfer that asks `abandoned` whether its answer is still wanted.
    using Work = std::function<TransportResult(const std::function<bool()>& abandoned)>;
    void runInBackground(QObject* receiver, ReplyHandler done, Work work);
    Work envelopeWork(const RequestEnvelope& envelope) const;
    Work gatewayWork(const QString& message) const;
    Work pictureWork() const;

    HttpTransportLimits limits_;
    std::shared_ptr<std::atomic<bool>> closing_;
    // Owns the objects through which replies come back to this thread, one per request sent.
    std::unique_ptr<QObject> deliveries_;
    std::unique_ptr<QThreadPool> workers_;
};

// "http://<service host>:<picture port>/down/wx.jpg"
QString GroupPictureUrl();

} // namespace orvandel::protocol
