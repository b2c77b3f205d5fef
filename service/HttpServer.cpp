#include "service/HttpServer.h"

#include "service/Logging.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

namespace orvandel::service {
namespace {

using Clock = std::chrono::steady_clock;

// After a refusal in the middle of a body the rest may still be on its way. The reply has gone
// out with the end of the sending side, and what still arrives is dropped, so that the client
// gets to read the reply instead of a reset; never more than this, nor for longer.
constexpr std::size_t kLingerBytes = 1024 * 1024;
constexpr std::chrono::milliseconds kLingerTime{500};
// How often the limits that the library does not keep itself are looked at.
constexpr std::chrono::milliseconds kWatchPeriod{100};
// Connections the library still holds after it has said they are closed; they do not count
// against the limit, which the accept policy keeps.
constexpr std::size_t kConnectionsClosing = 64;
// Enough workers that no request waits for one, even with every connection's request waiting.
constexpr std::size_t kMaxWorkers = HttpServer::kMaxConnections;

// What the connection's peer has sent so far, as the kernel counts it.
std::uint64_t bytesReceived(int fd)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return 0;
    return info.tcpi_bytes_received;
}

const char* reasonOf(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    default:
        return "Error";
    }
}

MHD_Result queue(MHD_Connection* connection, const HttpReply& reply, bool close)
{
    MHD_Response* response =
        MHD_create_response_from_buffer(static_cast<size_t>(reply.body.size()),
                                        const_cast<char*>(reply.body.constData()), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return MHD_NO;
    if (!reply.contentType.isEmpty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.constData());
    if (close)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
    MHD_destroy_response(response);
    return queued;
}

quint32 peerAddressOf(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr || info->client_addr->sa_family != AF_INET)
        return 0;
    return ntohl(reinterpret_cast<const sockaddr_in*>(info->client_addr)->sin_addr.s_addr);
}

MHD_Result refuse(MHD_Connection* connection, int status)
{
    qCInfo(lcHttp).noquote() << "refused with" << status << reasonOf(status) << "to"
                             << DottedAddress(peerAddressOf(connection));
    return queue(connection, HttpReply{status, {}, {}}, true);
}

std::optional<QByteArray> header(MHD_Connection* connection, const char* name)
{
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    if (!value)
        return std::nullopt;
    return QByteArray(value);
}

MHD_Result collectArgument(void* cls, MHD_ValueKind, const char* key, const char* value)
{
    static_cast<QHash<QByteArray, QByteArray>*>(cls)->insert(QByteArray(key), QByteArray(value ? value : ""));
    return MHD_YES;
}

// Every connection is a descriptor, and the connection limit is higher than the soft limit of
// open files that a login session or a service manager usually gives (1024): without more, the
// accepts beyond it fail and the limit is never what the server says. The hard limit is the
// administrator's word; the soft one is ours to raise up to it.
void RaiseOpenFileLimit(rlim_t wanted)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted)
        return;
    const rlim_t soft = limit.rlim_cur;
    // RLIM_INFINITY is the largest value there is.
    limit.rlim_cur = std::max(soft, std::min(wanted, limit.rlim_max));
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        limit.rlim_cur = soft;
    if (limit.rlim_cur < wanted)
        qCWarning(lcHttp) << "open files limited to" << limit.rlim_cur << "of the" << wanted
                          << "the connection limit needs";
}

} // namespace

struct HttpServer::Connection
{
    enum class State
    {
        Waiting,   // for the next request's first byte
        Receiving, // a request, since `since`
        Handling,  // a complete request, by a worker
        Refused    // since `since`; the rest of the request is dropped
    };
    int fd = -1;
    State state = State::Waiting;
    std::uint64_t bytesAtReady = 0; // what had arrived when the connection became ready for a request
    Clock::time_point since;
};

struct HttpServer::Exchange
{
    const Route* route = nullptr;
    Connection* connection = nullptr;
    HttpRequest request;
    std::size_t dropped = 0;
    bool refused = false;
    bool handed = false;
    std::optional<HttpReply> reply; // written by the worker before it resumes the connection
};

struct HttpServer::Callbacks
{
    static Connection* connectionOf(MHD_Connection* connection)
    {
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<Connection*>(info->socket_context) : nullptr;
    }

    // The library would leave a connection beyond its limit waiting, unaccepted; this closes it.
    static MHD_Result onAccept(void* cls, const sockaddr*, socklen_t)
    {
        auto* server = static_cast<HttpServer*>(cls);
        std::lock_guard lock(server->connectionsMutex_);
        if (server->connections_.size() < kMaxConnections)
            return MHD_YES;
        qCInfo(lcHttp) << "connection refused:" << kMaxConnections << "are open";
        return MHD_NO;
    }

    static void onConnection(void* cls, MHD_Connection* connection, void** context,
                             MHD_ConnectionNotificationCode event)
    {
        auto* server = static_cast<HttpServer*>(cls);
        std::lock_guard lock(server->connectionsMutex_);
        if (event == MHD_CONNECTION_NOTIFY_STARTED) {
            auto* watched = new Connection;
            const MHD_ConnectionInfo* info =
                MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            watched->fd = info ? info->connect_fd : -1;
            watched->since = Clock::now();
            server->connections_.insert(watched);
            *context = watched;
        } else {
            // Called before the library closes the socket: the watch never touches a closed one.
            auto* watched = static_cast<Connection*>(*context);
            server->connections_.erase(watched);
            delete watched;
            *context = nullptr;
        }
    }

    static void onCompleted(void* cls, MHD_Connection*, void** exchange, MHD_RequestTerminationCode)
    {
        auto* server = static_cast<HttpServer*>(cls);
        auto* x = static_cast<Exchange*>(*exchange);
        if (!x)
            return;
        if (Connection* c = x->connection) {
            std::lock_guard lock(server->connectionsMutex_);
            c->state = Connection::State::Waiting;
            c->bytesAtReady = bytesReceived(c->fd);
        }
        delete x;
        *exchange = nullptr;
    }

    static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                const char* version, const char* uploadData, size_t* uploadSize,
                                void** exchange)
    {
        auto* server = static_cast<HttpServer*>(cls);
        if (!*exchange) {
            auto* x = new Exchange;
            *exchange = x;
            return begin(*server, connection, url, method, x);
        }
        auto* x = static_cast<Exchange*>(*exchange);
        if (*uploadSize > 0)
            return receive(*server, connection, version, uploadData, uploadSize, x);
        return answer(*server, connection, x);
    }

    // The request line and headers are in.
    static MHD_Result begin(HttpServer& server, MHD_Connection* connection, const char* url,
                            const char* method, Exchange* x)
    {
        x->connection = connectionOf(connection);
        if (Connection* c = x->connection) {
            std::lock_guard lock(server.connectionsMutex_);
            if (c->state == Connection::State::Waiting) {
                c->state = Connection::State::Receiving;
                c->since = Clock::now();
            }
        }
        x->route = server.route(method, url);
        x->request.peerAddress = peerAddressOf(connection);
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collectArgument, &x->request.query);

        const auto length = header(connection, MHD_HTTP_HEADER_CONTENT_LENGTH);
        const bool chunked = header(connection, MHD_HTTP_HEADER_TRANSFER_ENCODING).has_value();
        const bool carriesBody = chunked || (length && *length != "0");
        if (!carriesBody)
            return MHD_YES;
        // A body that no route reads would be taken for the next request: the connection ends
        // after the reply, and a request that is all about its body is answered without it.
        if (!x->route || !x->route->takesBody) {
            const bool noBodyMethod = std::strcmp(method, MHD_HTTP_METHOD_GET) == 0 ||
                                      std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0;
            if (x->route && noBodyMethod) {
                x->reply = x->route->handler(x->request);
                return queue(connection, *x->reply, true);
            }
            return refuse(connection, 404);
        }
        // Nothing here takes a multipart body, which would be split into parts of any size.
        if (const auto type = header(connection, MHD_HTTP_HEADER_CONTENT_TYPE);
            type && type->trimmed().toLower().startsWith("multipart/"))
            return refuse(connection, 415);
        if (length) {
            std::uint64_t declared = 0;
            const auto [end, error] =
                std::from_chars(length->constData(), length->constData() + length->size(), declared);
            if (error != std::errc() || end != length->constData() + length->size())
                return refuse(connection, 400);
            // Answered now, before any of the body is read or invited.
            if (declared > server.maxBodyBytes_)
                return refuse(connection, 413);
            x->request.body.reserve(static_cast<qsizetype>(declared));
        }
        return MHD_YES;
    }

    // A piece of the body.
    static MHD_Result receive(HttpServer& server, MHD_Connection* connection, const char* version,
                              const char* data, size_t* size, Exchange* x)
    {
        const size_t n = *size;
        *size = 0;
        if (x->refused) {
            x->dropped += n;
            return x->dropped > kLingerBytes ? MHD_NO : MHD_YES;
        }
        bool overRequest = false;
        if (x->connection) {
            std::lock_guard lock(server.connectionsMutex_);
            overRequest =
                bytesReceived(x->connection->fd) - x->connection->bytesAtReady > server.maxRequestBytes();
        }
        if (overRequest || n > server.maxBodyBytes_ - static_cast<size_t>(x->request.body.size())) {
            refuseNow(server, connection, version, x, 413);
            return MHD_YES;
        }
        x->request.body.append(data, static_cast<qsizetype>(n));
        return MHD_YES;
    }

    // The library lets a reply be queued only before the body or after all of it. A refusal in
    // the middle of a body is written on the socket here, the sending side then ended, and the
    // rest of the request dropped until it ends, the linger time is up, or it is too much.
    static void refuseNow(HttpServer& server, MHD_Connection*, const char* version, Exchange* x, int status)
    {
        qCInfo(lcHttp).noquote() << "refused with" << status << reasonOf(status)
                                 << "in the middle of a body to" << DottedAddress(x->request.peerAddress);
        x->refused = true;
        if (!x->connection)
            return;
        std::lock_guard lock(server.connectionsMutex_);
        Connection* c = x->connection;
        const QByteArray reply = QByteArray(version) + ' ' + QByteArray::number(status) + ' ' +
                                 reasonOf(status) + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
        ::send(c->fd, reply.constData(), static_cast<size_t>(reply.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(c->fd, SHUT_WR);
        c->state = Connection::State::Refused;
        c->since = Clock::now();
    }

    // The request is complete.
    static MHD_Result answer(HttpServer& server, MHD_Connection* connection, Exchange* x)
    {
        if (x->refused)
            return MHD_NO; // answered already; the connection ends
        if (x->reply)
            return queue(connection, *x->reply, false);
        if (!x->route)
            return queue(connection, HttpReply{404, {}, {}}, false);
        if (!x->route->takesBody) {
            x->reply = x->route->handler(x->request);
            return queue(connection, *x->reply, false);
        }
        if (x->handed)
            return MHD_YES;
        // Most requests take no waiting: answered here, they save two thread switches.
        if (x->route->quick) {
            if (std::optional<HttpReply> reply = x->route->quick(x->request)) {
                x->reply = std::move(*reply);
                return queue(connection, *x->reply, false);
            }
        }
        x->handed = true;
        if (Connection* c = x->connection) {
            std::lock_guard lock(server.connectionsMutex_);
            c->state = Connection::State::Handling;
        }
        // The reply is made on a worker; the library calls again once the worker resumes it.
        MHD_suspend_connection(connection);
        const bool running = server.workers_.run([x, connection] {
            x->reply = x->route->handler(x->request);
            MHD_resume_connection(connection);
        });
        if (!running) {
            x->reply = HttpReply{503, {}, {}};
            MHD_resume_connection(connection);
        }
        return MHD_YES;
    }
};

HttpServer::HttpServer(std::size_t maxBodyBytes) : maxBodyBytes_(maxBodyBytes), workers_(kMaxWorkers) {}

HttpServer::~HttpServer()
{
    stop();
}

void HttpServer::post(const QByteArray& path, Handler handler, QuickHandler quick)
{
    posts_[path] = Route{true, std::move(handler), std::move(quick)};
}

void HttpServer::get(const QByteArray& path, Handler handler)
{
    gets_[path] = Route{false, std::move(handler), {}};
}

const HttpServer::Route* HttpServer::route(const char* method, const char* url) const
{
    const std::map<QByteArray, Route>* routes = nullptr;
    if (std::strcmp(method, MHD_HTTP_METHOD_POST) == 0)
        routes = &posts_;
    else if (std::strcmp(method, MHD_HTTP_METHOD_GET) == 0 || std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0)
        routes = &gets_;
    if (!routes)
        return nullptr;
    const auto it = routes->find(QByteArray(url));
    return it == routes->end() ? nullptr : &it->second;
}

bool HttpServer::start(const QString& address, quint16 port, QString* error)
{
    sockaddr_in bind{};
    bind.sin_family = AF_INET;
    bind.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &bind.sin_addr) != 1) {
        *error = QStringLiteral("bad HTTP address %1").arg(address);
        return false;
    }
    {
        std::lock_guard lock(connectionsMutex_);
        stopping_ = false;
    }
    RaiseOpenFileLimit(kOpenFilesWanted);
    daemon_ = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, port,
        &Callbacks::onAccept, this, &Callbacks::onRequest, this, MHD_OPTION_SOCK_ADDR, &bind,
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(kMaxConnections + kConnectionsClosing),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(kMaxConnectionsPerAddress),
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(kIdleTime.count()),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, kHeaderBytes,
        // A burst of new connections should not wait for a retransmitted handshake.
        MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024U, MHD_OPTION_NOTIFY_COMPLETED, &Callbacks::onCompleted, this,
        MHD_OPTION_NOTIFY_CONNECTION, &Callbacks::onConnection, this, MHD_OPTION_END);
    if (!daemon_) {
        *error = QStringLiteral("cannot listen on %1:%2").arg(address).arg(port);
        return false;
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : port;
    watcher_ = std::thread([this] { watch(); });
    return true;
}

void HttpServer::stop()
{
    if (!daemon_)
        return;
    {
        std::lock_guard lock(connectionsMutex_);
        stopping_ = true;
    }
    watchWake_.notify_all();
    watcher_.join();
    // The workers finish what they have and resume their connections, which the library then
    // closes with everything else.
    workers_.shutdown();
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

std::size_t HttpServer::openConnections()
{
    std::lock_guard lock(connectionsMutex_);
    return connections_.size();
}

void HttpServer::watch()
{
    std::unique_lock lock(connectionsMutex_);
    while (!watchWake_.wait_for(lock, kWatchPeriod, [this] { return stopping_; })) {
        const auto now = Clock::now();
        for (Connection* c : connections_) {
            switch (c->state) {
            case Connection::State::Waiting:
                // The first byte of the next request starts its time.
                if (bytesReceived(c->fd) > c->bytesAtReady) {
                    c->state = Connection::State::Receiving;
                    c->since = now;
                }
                break;
            case Connection::State::Receiving:
                // The library then sees the connection end and closes it.
                if (now - c->since > kRequestTime) {
                    qCInfo(lcHttp) << "a request took longer than" << kRequestTime.count()
                                   << "s: connection dropped";
                    ::shutdown(c->fd, SHUT_RDWR);
                }
                break;
            case Connection::State::Refused:
                if (now - c->since > kLingerTime)
                    ::shutdown(c->fd, SHUT_RDWR);
                break;
            case Connection::State::Handling:
                break;
            }
        }
    }
}

} // namespace orvandel::service
