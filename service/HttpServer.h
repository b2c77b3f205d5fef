#pragma once

#include "service/WorkerPool.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>

struct MHD_Daemon;
struct MHD_Connection;

namespace orvandel::service {

struct HttpRequest
{
    QByteArray body;
    QHash<QByteArray, QByteArray> query; // the arguments after '?', decoded
    quint32 peerAddress = 0;             // IPv4, host byte order; 0 when not IPv4
};

struct HttpReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType;
};

// The service's HTTP side on libmicrohttpd, an event-driven server: one thread reads and
// writes every connection, so connections that are slow to send, or send nothing, hold no
// thread, and the handlers run on a pool of workers, so a request that waits (for a date to
// be recorded) keeps no other from being answered.
//
// What one client can take is bounded:
// - at most kMaxConnections connections at once, and kMaxConnectionsPerAddress from one
//   address; one more is closed as soon as it is accepted;
// - a connection that sends nothing for kIdleTime is closed, and so is one whose reply is not
//   taken for that long;
// - a request must arrive whole within kRequestTime of its first byte, however steadily it
//   trickles;
// - a body is counted as it arrives, framed with a length or chunked: one that declares more
//   than the cap is refused before any of it is read (without inviting it with "100
//   Continue"), a chunked one at the first byte over the cap; a body sent to a route that
//   takes none is refused unread, and so is a multipart one;
// - the request line and headers must fit in kHeaderBytes, and all that a request sends
//   (request line, headers, chunk framing and body) in maxRequestBytes().
// Each refusal is answered (413, 404, 415) and the connection then closed.
class HttpServer
{
public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;
    // The reply when it can be made at once, on the thread that serves every connection;
    // nothing when the request may wait and goes to a worker.
    using QuickHandler = std::function<std::optional<HttpReply>(const HttpRequest&)>;

    static constexpr std::size_t kMaxConnections = 2000;
    static constexpr std::size_t kMaxConnectionsPerAddress = 500;
    // The soft limit of open files that start() raises to, as far as the hard limit allows: the
    // connections, as many again for those closing and for clients in the same process (the
    // tests'), and room for the rest.
    static constexpr std::size_t kOpenFilesWanted = 2 * kMaxConnections + 1024;
    static constexpr std::chrono::seconds kIdleTime{5};
    static constexpr std::chrono::seconds kRequestTime{10};
    static constexpr std::size_t kHeaderBytes = 32 * 1024;

    explicit HttpServer(std::size_t maxBodyBytes);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // POST `path`: `handler` gets the complete body, at most the cap; `quick`, when given, is
    // asked first.
    void post(const QByteArray& path, Handler handler, QuickHandler quick = {});
    // GET (and HEAD) `path`, without a body.
    void get(const QByteArray& path, Handler handler);

    // Listens on `address` (IPv4) and `port`, 0 for any free port; false with `error` set when
    // it cannot.
    bool start(const QString& address, quint16 port, QString* error);
    void stop();
    quint16 port() const { return port_; }
    // The connections open at this moment, those that sent a request or nothing alike.
    std::size_t openConnections();

    std::size_t maxBodyBytes() const { return maxBodyBytes_; }
    std::size_t maxRequestBytes() const { return maxBodyBytes_ * 8; }

private:
    // Per connection, what the watch over the limits needs; per request, what it has read.
    struct Connection;
    struct Exchange;

    struct Route
    {
        bool takesBody = false;
        Handler handler;
        QuickHandler quick;
    };

    // The library's callbacks, which reach the members below.
    struct Callbacks;

    const Route* route(const char* method, const char* url) const;
    void watch();

    const std::size_t maxBodyBytes_;
    std::map<QByteArray, Route> posts_;
    std::map<QByteArray, Route> gets_;
    MHD_Daemon* daemon_ = nullptr;
    quint16 port_ = 0;
    WorkerPool workers_;

    std::mutex connectionsMutex_;
    std::unordered_set<Connection*> connections_;
    std::condition_variable watchWake_;
    bool stopping_ = false;
    std::thread watcher_;
};

} // namespace orvandel::service
