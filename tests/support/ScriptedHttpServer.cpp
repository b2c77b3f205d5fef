/*
 * A loopback HTTP server for tests whose replies are scripted by a handler. The constructor binds
 * a port the kernel picks and starts a thread running run(). run() accepts one connection at a
 * time and hands it to serve(). serve() reads one request, records it under the mutex and lets the
 * handler answer through a Responder on the socket. The connection is closed afterwards. The
 * destructor sets stopping_ and joins. Every wait polls in steps of 20 ms or less, so the thread
 * notices stopping_ soon.
 */
#include "testing/ScriptedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace orvandel::test {

void ScriptedHttpServer::Responder::send(const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising
        // SIGPIPE, which would end the test process.
        const ssize_t n =
            ::send(fd_, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        // On an error or a closed peer, the rest of the bytes are silently dropped.
        if (n <= 0)
            return;
        sent += n;
    }
}

void ScriptedHttpServer::Responder::stall(int milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Ends early once the server stops, so a stalling handler does not hold up the destructor's
    // join.
    while (!stopping_ && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

ScriptedHttpServer::ScriptedHttpServer(Handler handler) : handler_(std::move(handler))
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding asks for port 0, so getsockname reads back the port the kernel chose.
    socklen_t len = sizeof addr;
    if (listenFd_ >= 0 && ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::listen(listenFd_, 16) == 0 &&
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port_ = ntohs(addr.sin_port);
        // When any setup step fails, no thread is started.
        thread_ = std::thread([this] { run(); });
    }
}

ScriptedHttpServer::~ScriptedHttpServer()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listenFd_ >= 0)
        ::close(listenFd_);
}

QByteArray ScriptedHttpServer::url(const QByteArray& path) const
{
    return "http://127.0.0.1:" + QByteArray::number(port_) + path;
}

QList<ScriptedHttpServer::Request> ScriptedHttpServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

QByteArray ScriptedHttpServer::reply(int status, const QByteArray& body, const QByteArray& contentType)
{
    // For example, reply(200, "ok", "text/plain") gives a 200 status line, then Content-Type
    // text/plain, Content-Length 2 and Connection close, a blank line, and "ok".
    return "HTTP/1.0 " + QByteArray::number(status) + " Scripted\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void ScriptedHttpServer::run()
{
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // A handler that stalls delays every later connection until it returns.
        serve(fd);
        ::close(fd);
    }
}

void ScriptedHttpServer::serve(int fd)
{
    QByteArray data;
    qsizetype headerEnd = -1;
    qsizetype contentLength = 0;
    char buffer[4096];
    // Read the header block, then as many body bytes as Content-Length announces.
    while (!stopping_) {
        // With the header ending at offset 40 and a Content-Length of 5, reading stops once 49
        // bytes have arrived.
        if (headerEnd >= 0 && data.size() >= headerEnd + 4 + contentLength)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // If the peer closes or the read fails before the request is complete, nothing is recorded
        // and the handler is not called.
        if (n <= 0)
            return;
        data.append(buffer, n);
        if (headerEnd < 0) {
            headerEnd = data.indexOf("\r\n\r\n");
            if (headerEnd >= 0) {
                for (const QByteArray& line : data.left(headerEnd).split('\n')) {
                    // The prefix "content-length:" is 15 characters, matched regardless of case.
                    // trimmed() drops the trailing \r. A repeated header ends with the last value.
                    if (line.toLower().startsWith("content-length:"))
                        contentLength = line.mid(15).trimmed().toLongLong();
                }
            }
        }
    }
    if (stopping_ || headerEnd < 0)
        return;

    Request request;
    const QByteArray requestLine = data.left(data.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    request.method = parts.value(0);
    request.path = parts.value(1);
    request.headers = data.left(headerEnd);
    // Any bytes past the announced length are left out of the body.
    request.body = data.mid(headerEnd + 4, contentLength);
    {
        std::lock_guard lock(mutex_);
        requests_.append(request);
    }
    Responder responder(fd, stopping_);
    handler_(request, responder);
}

} // namespace orvandel::test
