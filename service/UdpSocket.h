#pragma once

#include <QString>

#include <optional>

namespace orvandel::service {

// An IPv4 UDP socket bound to an address and port: owns its descriptor and closes it when it goes.
class UdpSocket
{
public:
    // Binds a new socket; port 0 picks a free port. Nothing, with the reason in `error`, when the
    // address is no IPv4 address or the socket cannot be made or bound.
    static std::optional<UdpSocket> bind(const QString& address, quint16 port, QString* error);

    ~UdpSocket();
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    int descriptor() const { return fd_; }
    // The port it is bound to.
    quint16 port() const { return port_; }

private:
    UdpSocket(int fd, quint16 port) : fd_(fd), port_(port) {}

    int fd_ = -1;
    quint16 port_ = 0;
};

} // namespace orvandel::service
