#include "features/SignalChannel.h"
#include "features/SignalFeed.h"
#include "settings/AlertSettings.h"
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"
#include "testing/UdpPeer.h"

#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvandel;
using namespace orvandel::features;
using orvandel::test::UdpPeer;

namespace {

QList<QByteArray> Collect(QSignalSpy& spy, int atLeast)
{
    QList<QByteArray> out;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            out.clear();
            for (const QList<QVariant>& emitted : spy)
                out.append(emitted.at(0).value<QList<QByteArray>>());
            return out.size() >= atLeast;
        },
        3000));
    return out;
}

// A signal that the default settings let through (or, with value 50, hold back), told apart by
// its time; `size` pads it with an extra member to that many bytes.
QByteArray SignalText(const QString& time, int value = 72, int size = 0)
{
    QByteArray datagram =
        QStringLiteral(R"({"pcode":"qh_boli","s":1,"dv":%1,"time":"%2")").arg(value).arg(time).toUtf8();
    if (size > 0)
        datagram += R"(,"pad":")" + QByteArray(size - datagram.size() - 10, 'p') + "\"";
    return datagram + "}";
}

// A channel open on a free port that takes datagrams from 127.0.0.1, filtered by default
// settings, and what it hands on.
struct OpenChannel
{
    OpenChannel()
    {
        opened = channel.open(0);
        channel.setService(QStringLiteral("127.0.0.1"), heartbeats.port());
        channel.filterBy(&settings);
    }
    quint64 totalDropped() const
    {
        quint64 total = 0;
        for (const SignalChannel::Drop reason : kReasons)
            total += channel.dropped(reason);
        return total;
    }

    static constexpr SignalChannel::Drop kReasons[] = {
        SignalChannel::Drop::Stranger, SignalChannel::Drop::Oversize, SignalChannel::Drop::Malformed,
        SignalChannel::Drop::Filtered, SignalChannel::Drop::Superseded};
    settings::AlertSettings settings;
    UdpPeer heartbeats; // the service's heartbeat port, never read
    SignalChannel channel;
    bool opened = false;
    QSignalSpy arrived{&channel, &SignalChannel::datagramsArrived};
};

} // namespace

TEST(SignalChannel, TakesDatagramsOnlyFromTheServiceAddress)
{
    OpenChannel open;
    ASSERT_TRUE(open.opened);
    UdpPeer stranger("127.0.0.2");
    UdpPeer service;
    const quint16 port = open.channel.localPort();
    stranger.send(SignalText("09:15"), port);
    service.send(SignalText("09:16", 72, protocol::kMaxDatagramSize + 1), port); // too large
    service.send(SignalText("09:17"), port);
    service.send(SignalText("09:18", 72, protocol::kMaxDatagramSize), port);
    service.send(SignalText("09:19"), port);

    const QList<QByteArray> got = Collect(open.arrived, 3);
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0], SignalText("09:17"));
    EXPECT_EQ(got[1], SignalText("09:18", 72, protocol::kMaxDatagramSize));
    EXPECT_EQ(got[1].size(), protocol::kMaxDatagramSize);
    EXPECT_EQ(got[2], SignalText("09:19"));
    EXPECT_EQ(open.channel.dropped(SignalChannel::Drop::Stranger), 1u);
    EXPECT_EQ(open.channel.dropped(SignalChannel::Drop::Oversize), 1u);
    EXPECT_EQ(open.channel.datagramsRead(), 5u);
}

// One datagram that is not handed on, and the reason it is counted under. A passing signal sent
// after it shows when the channel has dealt with it.
struct DropCase
{
    const char* name;
    const char* from;
    QByteArray datagram;
    SignalChannel::Drop reason;
    const char* logged;     // what the first such drop writes to the log as a warning, or nothing
    const char* reasonText; // how each such drop is named in its debug line
};

class DroppedDatagram : public ::testing::TestWithParam<DropCase>
{
};

TEST_P(DroppedDatagram, IsCountedByItsReason)
{
    const DropCase& c = GetParam();
    test::LogCapture log;
    OpenChannel open;
    ASSERT_TRUE(open.opened);
    UdpPeer sender(c.from);
    UdpPeer service;
    ASSERT_TRUE(sender.isBound());
    sender.send(c.datagram, open.channel.localPort());
    sender.send(c.datagram, open.channel.localPort());
    service.send(SignalText("10:00"), open.channel.localPort());

    EXPECT_EQ(Collect(open.arrived, 1), QList<QByteArray>{SignalText("10:00")});
    EXPECT_EQ(open.channel.dropped(c.reason), 2u);
    EXPECT_EQ(open.totalDropped(), 2u) << "counted under one reason only";
    EXPECT_EQ(open.channel.datagramsRead(), 3u);
    // Every drop leaves a debug line; the first of its kind a warning too.
    EXPECT_EQ(log.linesWith(QStringLiteral("debug orvandel.alerts: signal datagram from ") + c.from +
                            " dropped: " + c.reasonText)
                  .size(),
              2);
    const QStringList lines = log.linesOf("orvandel.alerts").filter(QRegularExpression("^warning "));
    if (*c.logged)
        EXPECT_EQ(lines,
                  QStringList{QStringLiteral("warning orvandel.alerts: ") + QString::fromUtf8(c.logged)})
            << "the first drop only";
    else
        EXPECT_EQ(lines, QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, DroppedDatagram,
    ::testing::Values(
        DropCase{"SignalFromAStranger", "127.0.0.2", SignalText("09:15"), SignalChannel::Drop::Stranger,
                 "signal datagram from 127.0.0.2 dropped: not from the service at 127.0.0.1 (further ones "
                 "are only "
                 "counted)",
                 "not from the service"},
        DropCase{"OneByteTooLarge", "127.0.0.1", SignalText("09:15", 72, protocol::kMaxDatagramSize + 1),
                 SignalChannel::Drop::Oversize,
                 "signal datagram from 127.0.0.1 dropped: larger than 20480 bytes (further ones are only "
                 "counted)",
                 "too large"},
        DropCase{"NotJson", "127.0.0.1", "first", SignalChannel::Drop::Malformed,
                 "signal datagram from 127.0.0.1 dropped: not a signal (further ones are only counted)",
                 "not a signal"},
        DropCase{"NoVarietyCode", "127.0.0.1", R"({"s":1,"dv":72,"time":"09:15"})",
                 SignalChannel::Drop::Malformed,
                 "signal datagram from 127.0.0.1 dropped: not a signal (further ones are only counted)",
                 "not a signal"},
        DropCase{"HeldBackByTheSettings", "127.0.0.1", SignalText("09:15", 50), SignalChannel::Drop::Filtered,
                 "", "held back by the alert settings"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignalChannel, WithoutSettingsEverySignalPasses)
{
    SignalChannel channel;
    ASSERT_TRUE(channel.open(0));
    channel.setService(QStringLiteral("127.0.0.1"), 9);
    QSignalSpy arrived(&channel, &SignalChannel::datagramsArrived);
    UdpPeer service;
    service.send(SignalText("09:15", 50), channel.localPort());
    EXPECT_EQ(Collect(arrived, 1), QList<QByteArray>{SignalText("09:15", 50)});
}

// The signals of one slot arrive together; their pop-ups open a few per turn of the event loop,
// all of them, in order.
TEST(SignalChannel, ABurstIsHandedOnAFewAtATime)
{
    OpenChannel open;
    ASSERT_TRUE(open.opened);
    constexpr int kBurst = 2 * SignalChannel::kMostHandedOnAtOnce + 2;
    QList<QByteArray> sent;
    UdpPeer service;
    for (int i = 0; i < kBurst; ++i) {
        sent.append(SignalText(QStringLiteral("09:%1").arg(i, 2, 10, QLatin1Char('0'))));
        service.send(sent.last(), open.channel.localPort());
    }
    EXPECT_EQ(Collect(open.arrived, kBurst), sent);
    for (const QList<QVariant>& emitted : std::as_const(open.arrived))
        EXPECT_LE(emitted.at(0).value<QList<QByteArray>>().size(), SignalChannel::kMostHandedOnAtOnce);
    EXPECT_EQ(open.channel.dropped(SignalChannel::Drop::Superseded), 0u);
}

// Datagrams queued faster than they are read: each turn of the event loop reads only a few, so
// the window's other events go on in between, and only the newest signals that pass are kept, in
// copies of their own size. The newest of all is handed on in the end.
TEST(SignalChannel, AFloodIsReadAFewAtATurnKeepingOnlyTheNewestThatPass)
{
    OpenChannel open;
    ASSERT_TRUE(open.opened);
    // Room in the socket for the whole flood, so the kernel drops none of it.
    auto* socket = open.channel.findChild<QUdpSocket*>(QStringLiteral("ips"));
    ASSERT_NE(socket, nullptr);
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 << 20);

    constexpr int kFlood = 3 * SignalChannel::kReadsPerTurn + 10;
    QList<QByteArray> passing;
    UdpPeer service;
    for (int i = 0; i < kFlood; ++i) {
        const bool held = i % 3 == 1;
        const QByteArray datagram = SignalText(QString::number(i), held ? 50 : 72);
        if (!held)
            passing.append(datagram);
        service.send(datagram, open.channel.localPort());
    }

    // Read counts seen by a timer between the channel's turns.
    QList<quint64> seen;
    QTimer between;
    QObject::connect(&between, &QTimer::timeout, [&] { seen.append(open.channel.datagramsRead()); });
    between.start(0);
    QList<QByteArray> handed;
    const bool done = QTest::qWaitFor(
        [&] {
            handed.clear();
            for (const QList<QVariant>& emitted : std::as_const(open.arrived))
                handed += emitted.at(0).value<QList<QByteArray>>();
            return open.channel.datagramsRead() == kFlood && !handed.isEmpty() &&
                   handed.last() == passing.last();
        },
        5000);
    between.stop();
    ASSERT_TRUE(done) << open.channel.datagramsRead() << " read, " << handed.size() << " handed on";

    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](quint64 n) { return n > 0 && n < kFlood; }))
        << "the timer never ran while the flood was being read";
    for (const QList<QVariant>& emitted : std::as_const(open.arrived))
        EXPECT_LE(emitted.at(0).value<QList<QByteArray>>().size(), SignalChannel::kMostHandedOnAtOnce);
    EXPECT_TRUE(std::is_sorted(handed.begin(), handed.end(), [&](const QByteArray& a, const QByteArray& b) {
        return passing.indexOf(a) < passing.indexOf(b);
    })) << "oldest first";
    for (const QByteArray& datagram : std::as_const(handed)) {
        EXPECT_TRUE(passing.contains(datagram)) << datagram.constData();
        EXPECT_LT(datagram.capacity(), 1024) << "a copy of its own size, not of the read buffer";
    }
    EXPECT_EQ(open.channel.dropped(SignalChannel::Drop::Filtered),
              static_cast<quint64>(kFlood - passing.size()));
    EXPECT_EQ(open.channel.dropped(SignalChannel::Drop::Superseded),
              static_cast<quint64>(passing.size() - handed.size()));
}

TEST(SignalChannel, ASecondChannelOnTheSamePortStaysClosed)
{
    SignalChannel first;
    ASSERT_TRUE(first.open(0));
    SignalChannel second;
    EXPECT_FALSE(second.open(first.localPort()));
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(second.localPort(), 0);
}

TEST(SignalChannel, HeartbeatsGoFromTheSignalSocketToTheService)
{
    UdpPeer service;
    SignalChannel channel;
    ASSERT_TRUE(channel.open(0));
    channel.setService(QStringLiteral("localhost"), service.port()); // a name, looked up
    channel.startHeartbeats(QStringLiteral("13912345678"));

    const QList<QNetworkDatagram> got = service.receive(1, 5000);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].data(), R"({"f":0,"phone":"13912345678"})");
    EXPECT_EQ(got[0].senderPort(), channel.localPort())
        << "the service must learn the port that signals go to";
}

TEST(SignalChannel, NoHeartbeatWithoutStartingThem)
{
    UdpPeer service;
    SignalChannel channel;
    ASSERT_TRUE(channel.open(0));
    channel.setService(QStringLiteral("127.0.0.1"), service.port());
    EXPECT_TRUE(service.receive(1, 300).isEmpty());
}
