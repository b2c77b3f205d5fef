/*
 * Tests SignalChannel, the UDP socket that receives signal datagrams and sends heartbeats: which
 * senders and sizes it accepts, that its port binds only once, and the heartbeat's text and source
 * port. Each test opens a channel on a free port and talks to it through UdpPeer sockets. A
 * QSignalSpy on datagramsArrived watches what arrives; each emission carries a list of datagrams.
 * The service address decides whose datagrams are taken and where heartbeats go, and heartbeats
 * begin only with startHeartbeats.
 */
#include "alerts/Signal.h"
#include "alerts/SignalChannel.h"
#include "testing/TestEnvironment.h"
#include "testing/UdpPeer.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::alerts;
using orvandel::test::UdpPeer;

namespace {

// Flattens every emission's list into one, in arrival order, waiting up to three seconds for
// atLeast entries; it returns whatever arrived even when short, so the caller's size check reports
// the shortfall.
QList<QByteArray> Collect(QSignalSpy& spy, int atLeast)
{
    QList<QByteArray> out;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            // The spy keeps every earlier emission, so each poll rebuilds the list from scratch
            // rather than adding to it.
            out.clear();
            for (const QList<QVariant>& emitted : spy)
                out.append(emitted.at(0).value<QList<QByteArray>>());
            return out.size() >= atLeast;
        },
        3000));
    return out;
}

} // namespace

TEST(SignalChannel, TakesDatagramsOnlyFromTheServiceAddress)
{
    SignalChannel channel;
    ASSERT_TRUE(channel.open(test::FreeUdpPort()));
    channel.setService(QStringLiteral("127.0.0.1"), test::FreeUdpPort());
    QSignalSpy arrived(&channel, &SignalChannel::datagramsArrived);

    // Another loopback address, so the stranger differs from the service by address alone.
    UdpPeer stranger("127.0.0.2");
    UdpPeer service;
    stranger.send("from a stranger", channel.localPort());
    // One byte over kMaxDatagramSize is dropped, while the one at exactly that size below gets
    // through.
    service.send(QByteArray(kMaxDatagramSize + 1, 'x'), channel.localPort()); // too large
    service.send("first", channel.localPort());
    service.send(QByteArray(kMaxDatagramSize, 'y'), channel.localPort());
    service.send("last", channel.localPort());

    const QList<QByteArray> got = Collect(arrived, 3);
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0], "first");
    EXPECT_EQ(got[1].size(), kMaxDatagramSize);
    EXPECT_EQ(got[2], "last");
}

TEST(SignalChannel, ASecondChannelOnTheSamePortStaysClosed)
{
    const quint16 port = test::FreeUdpPort();
    SignalChannel first;
    ASSERT_TRUE(first.open(port));
    SignalChannel second;
    EXPECT_FALSE(second.open(port));
    EXPECT_FALSE(second.isOpen());
    // A channel that failed to open reports port 0.
    EXPECT_EQ(second.localPort(), 0);
}

TEST(SignalChannel, HeartbeatsGoFromTheSignalSocketToTheService)
{
    UdpPeer service;
    SignalChannel channel;
    ASSERT_TRUE(channel.open(test::FreeUdpPort()));
    channel.setService(QStringLiteral("localhost"), service.port()); // a name, looked up
    channel.startHeartbeats(QStringLiteral("13912345678"));

    const QList<QNetworkDatagram> got = service.receive(1, 5000);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].data(), R"({"f":0,"phone":"13912345678"})");
    // The heartbeat leaves from the channel's own socket, not a separate one.
    EXPECT_EQ(got[0].senderPort(), channel.localPort()) << "the service must learn the port that signals go to";
}

TEST(SignalChannel, NoHeartbeatWithoutStartingThem)
{
    UdpPeer service;
    SignalChannel channel;
    ASSERT_TRUE(channel.open(test::FreeUdpPort()));
    channel.setService(QStringLiteral("127.0.0.1"), service.port());
    // Nothing may arrive within 300 ms.
    EXPECT_TRUE(service.receive(1, 300).isEmpty());
}
