#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

namespace orvandel::test {

// The other end of a UDP conversation on a loopback address of the test's choosing, on a free
// port: a stand-in for the service's socket.
class UdpPeer
{
public:
    explicit UdpPeer(const char* address = "127.0.0.1")
    {
        bound_ = socket_.bind(QHostAddress(QString::fromLatin1(address)), 0);
    }
    bool isBound() const { return bound_; }
    quint16 port() const { return socket_.localPort(); }

    void send(const QByteArray& datagram, quint16 port)
    {
        socket_.writeDatagram(datagram, QHostAddress::LocalHost, port);
    }

    // What arrived until `atLeast` datagrams are in, or `waitMs` have passed: waiting the full
    // time for nothing is how a test sees that nothing was sent.
    QList<QNetworkDatagram> receive(int atLeast, int waitMs = 3000)
    {
        QList<QNetworkDatagram> out;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                while (socket_.hasPendingDatagrams())
                    out.append(socket_.receiveDatagram());
                return out.size() >= atLeast;
            },
            waitMs));
        return out;
    }

private:
    QUdpSocket socket_;
    bool bound_ = false;
};

} // namespace orvandel::test
