#pragma once

#include <QByteArray>

#include <cstdint>

namespace orvandel::test {

// A plain TCP connection to 127.0.0.1, for requests that the client's own transport never
// makes (chunked bodies, bodies of an exact size, bodies that never end). Sends and reads
// give up after 30 seconds, so a server that stops answering cannot hold a test.
class RawConnection
{
public:
    // `from`: the loopback address to connect from (127.0.0.1 when empty).
    explicit RawConnection(std::uint16_t port, const char* from = nullptr);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Sends all of `bytes`; false once the server has closed or reset the connection.
    bool send(const QByteArray& bytes);

    struct Reply
    {
        int status = 0; // 0: no status line came
        QByteArray headers;
        QByteArray body;
    };
    // One reply: status line, headers and a body of its Content-Length.
    Reply readReply();
    // True when the server ends the connection (closed or reset) instead of waiting for more.
    bool closedByServer();
    // The same, waiting at most `milliseconds` for the end; false when the connection is still open.
    bool closedByServerWithin(int milliseconds);

private:
    int fd_ = -1;
    QByteArray pending_;
};

// A request head for `path` on the service, with the headers that fit a form body.
QByteArray FormRequestHead(const char* path, bool chunked, qsizetype contentLength = 0);
// `body` as one chunk of the chunked transfer coding (without the final empty chunk).
QByteArray Chunk(const QByteArray& body);

} // namespace orvandel::test
