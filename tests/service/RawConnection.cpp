/*
 * A blocking loopback TCP client that tests use to send raw HTTP bytes and read replies one at a
 * time. The constructor connects with 30-second send and receive timeouts, optionally from a
 * chosen source address; if any step fails fd_ is never assigned, and every method treats a
 * negative fd_ as no connection. readReply reads into pending_, takes one status line, its headers
 * and a Content-Length body, and leaves any further bytes in pending_ for the next call, so
 * pipelined replies come back in order. closedByServer and closedByServerWithin check whether the
 * service has closed the socket. FormRequestHead and Chunk build form POST heads and chunked body
 * pieces.
 */
#include "RawConnection.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace orvandel::test {

RawConnection::RawConnection(std::uint16_t port, const char* from)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return;
    // The timeouts make a service that stops answering produce a failed recv or send instead of a
    // test that hangs.
    timeval timeout{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // Binding first fixes the local address the connection comes from; the port stays zero, so the
    // system picks one.
    if (from) {
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &source.sin_addr);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0) {
            ::close(fd);
            return;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
}

RawConnection::~RawConnection()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool RawConnection::send(const QByteArray& bytes)
{
    qsizetype sent = 0;
    // send may take fewer bytes than asked, so the loop continues from the offset; MSG_NOSIGNAL
    // turns a closed peer into an error return instead of SIGPIPE, and EINTR is retried.
    while (fd_ >= 0 && sent < bytes.size()) {
        const ssize_t n =
            ::send(fd_, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return fd_ >= 0;
}

RawConnection::Reply RawConnection::readReply()
{
    Reply reply;
    // Appends whatever one recv returns to pending_; it returns false on close, on the receive
    // timeout or on any error other than EINTR.
    auto receive = [this] {
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            pending_.append(buffer, n);
            return true;
        }
    };
    if (fd_ < 0)
        return reply;
    // Bytes past the blank line stay in pending_ as the body or the start of the next reply.
    while (!pending_.contains("\r\n\r\n")) {
        if (!receive())
            return reply;
    }
    const qsizetype headEnd = pending_.indexOf("\r\n\r\n");
    const QByteArray head = pending_.left(headEnd);
    pending_.remove(0, headEnd + 4);
    // A reply without headers ("100 Continue") is its status line alone.
    const qsizetype lineEnd = head.indexOf("\r\n");
    const QByteArray statusLine = lineEnd < 0 ? head : head.left(lineEnd);
    if (!statusLine.startsWith("HTTP/1."))
        return reply;
    // In "HTTP/1.1 200 OK", characters 9 to 11 are "200".
    reply.status = statusLine.mid(9, 3).toInt();
    reply.headers = lineEnd < 0 ? QByteArray() : head.mid(lineEnd + 2);
    qsizetype length = 0;
    // Splitting on '\n' leaves '\r' on each line, which trimmed removes. Without a Content-Length
    // the length stays 0 and the body is empty, and if the header appears twice the later one
    // wins.
    for (const QByteArray& line : reply.headers.split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    // If the connection ends early, the body is shorter than the announced length.
    while (pending_.size() < length) {
        if (!receive())
            break;
    }
    reply.body = pending_.left(length);
    // Only the bytes taken are removed, so a following reply starts at the front of pending_.
    pending_.remove(0, reply.body.size());
    return reply;
}

// Reads and discards data until end of stream. Returns true on an orderly close or a reset, and
// false when recv fails otherwise, for example on the receive timeout.
bool RawConnection::closedByServer()
{
    if (fd_ < 0)
        return true;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n == 0)
            return true;
        if (n < 0)
            return errno == ECONNRESET || errno == EPIPE;
        // More bytes than one reply: keep reading until the end.
    }
}

// poll returns 0 when no data or close arrives in time, which gives false; otherwise
// closedByServer drains the socket and decides.
bool RawConnection::closedByServerWithin(int milliseconds)
{
    if (fd_ < 0)
        return true;
    pollfd p{fd_, POLLIN, 0};
    int r = 0;
    do
        r = ::poll(&p, 1, milliseconds);
    while (r < 0 && errno == EINTR);
    return r > 0 && closedByServer();
}

// For a path, false and 12, the head ends "Content-Length: 12\r\n\r\n"; with chunked set,
// Transfer-Encoding replaces the length.
QByteArray FormRequestHead(const char* path, bool chunked, qsizetype contentLength)
{
    QByteArray head = QByteArray("POST ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                      "Content-Type: application/x-www-form-urlencoded\r\n";
    if (chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    return head + "\r\n";
}

// The size is written in hex: a 17-byte body starts "11\r\n", and an empty body gives "0\r\n\r\n",
// the chunk that ends a chunked body.
QByteArray Chunk(const QByteArray& body)
{
    return QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n";
}

} // namespace orvandel::test
