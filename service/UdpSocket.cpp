/*
 * Creates, binds and owns an IPv4 UDP descriptor. bind parses the address, opens a close-on-exec
 * datagram socket and binds it. It then reads the bound port back, so a request for port 0 reports
 * the port the system chose. Each failure closes any descriptor already made and puts the system's
 * reason into error. A move hands the descriptor over and leaves -1 behind, so only one object
 * ever closes it.
 */
#include "service/UdpSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace orvandel::service {

std::optional<UdpSocket> UdpSocket::bind(const QString& address, quint16 port, QString* error)
{
    auto fail = [&](const QString& what, int fd) -> std::optional<UdpSocket> {
        // errno is saved first because close could overwrite it.
        const int cause = errno;
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(cause));
        return std::nullopt;
    };
    sockaddr_in wanted{};
    wanted.sin_family = AF_INET;
    wanted.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &wanted.sin_addr) != 1) {
        // inet_pton returns 0 without setting errno for a malformed address, so EINVAL is set to
        // give strerror a cause.
        errno = EINVAL;
        return fail(QStringLiteral("bad UDP address %1").arg(address), -1);
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(QStringLiteral("cannot create the UDP socket"), fd);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&wanted), sizeof wanted) != 0)
        return fail(QStringLiteral("cannot bind UDP %1:%2").arg(address).arg(port), fd);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    // The port is read from getsockname rather than the argument: asking for 0 returns the port
    // that was actually assigned.
    return UdpSocket(fd, ntohs(bound.sin_port));
}

UdpSocket::~UdpSocket()
{
    if (fd_ >= 0)
        ::close(fd_);
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), port_(std::exchange(other.port_, 0))
{
}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept
{
    if (this != &other) {
        // The self-check keeps a self-move from closing the descriptor it would then keep.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        port_ = std::exchange(other.port_, 0);
    }
    return *this;
}

} // namespace orvandel::service
