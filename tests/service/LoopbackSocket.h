#pragma once

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace orvandel::test {

// A UDP socket on a loopback address (127.0.0.1 unless `from` names another) and a free port,
// standing in for a client's signal socket.
class LoopbackSocket
{
public:
    explicit LoopbackSocket(const char* from = "127.0.0.1")
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &a.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t length = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
    }
    ~LoopbackSocket() { ::close(fd_); }
    quint16 port() const { return port_; }

    void sendTo(quint16 port, const QByteArray& datagram) const
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        ::sendto(fd_, datagram.constData(), static_cast<size_t>(datagram.size()), 0,
                 reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // The next datagram, or nothing within `waitMs` (ten seconds by default).
    std::optional<QByteArray> receive(int waitMs = 10000) const
    {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            return std::nullopt;
        QByteArray buffer(65536, Qt::Uninitialized);
        const ssize_t n = ::recv(fd_, buffer.data(), static_cast<size_t>(buffer.size()), 0);
        if (n < 0)
            return std::nullopt;
        buffer.truncate(n);
        return buffer;
    }

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

} // namespace orvandel::test
