// Heartbeats register the sender per account, only from where the account logged in; the send
// path reaches registered clients.
#include "LoopbackSocket.h"
#include "RawConnection.h"
#include "ServiceFixture.h"
#include "testing/Polling.h"

#include "protocol/FormEncoding.h"
#include "protocol/Reply.h"

#include "service/HeartbeatEndpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

using namespace orvandel;
using namespace orvandel::test;
using service::HeartbeatRegistry;

namespace {

// The demo account name as a QString, the key the tests pass to the registry's find and to sendTo.
const QString kDemo = QLatin1String(service::kDemoAccount);
// A well-formed heartbeat: a numeric f of 0 and the account number as a string.
// MalformedDatagramsAreDropped varies each part to show which forms are dropped.
const QByteArray kDemoHeartbeat = R"({"f":0,"phone":"13912345678"})";

// Logs the demo account in over HTTP from the loopback address `from`; true on zt 0.
bool loginFrom(std::uint16_t port, const char* from, const char* sn = kDemoSn)
{
    // The body is a single form-encoded login line. The sn argument names the device, so passing
    // kOtherSn makes the login come from a second device.
    const QByteArray body = protocol::EncodeFormBody(
        {LoginEnvelope(kDemo, QLatin1String(service::kDemoPassword), QLatin1String(sn)).formLine()});
    // The connection is made from the loopback address `from`, so the service sees the login
    // arrive from that address. The heartbeat tests tie registration to this address.
    RawConnection connection(port, from);
    if (!connection.send(FormRequestHead("/QH", false, body.size()) + body))
        return false;
    const RawConnection::Reply reply = connection.readReply();
    // Success needs both HTTP 200 and a reply classified as a status reply with status 0. Any
    // other kind of reply counts as failure.
    const protocol::Reply answer = protocol::ClassifyReply(reply.body);
    return reply.status == 200 && answer.kind == protocol::ReplyKind::Status && answer.status == 0;
}

} // namespace

TEST(ServiceHeartbeats, AHeartbeatRegistersTheSenderAndSignalsReachIt)
{
    // The service runs inside the test process, so the test can read its registry and call its
    // heartbeat endpoint directly.
    RunningService running;
    ASSERT_TRUE(LoginDemo());
    LoopbackSocket client;
    client.sendTo(running.service().udpPort(), R"({"f":0,"phone":"13912345678"})");
    // Datagrams are handled asynchronously, so the test polls the registry size instead of reading
    // it once right after sending.
    ASSERT_TRUE(WaitUntil([&] { return running.service().registry().size() == 1; }));
    const auto entry = running.service().registry().find(kDemo, HeartbeatRegistry::Clock::now());
    ASSERT_TRUE(entry);
    // The stored address is compared with INADDR_LOOPBACK without byte-order conversion, so the
    // registry holds it in host order. The port must equal the one getsockname gave the client
    // socket.
    EXPECT_EQ(entry->address, quint32(INADDR_LOOPBACK));
    EXPECT_EQ(entry->port, client.port());

    const QByteArray signal = R"({"pcode":"qh_boli","s":1,"dv":"72","time":"09:21"})";
    // sendToAll returns how many registered clients it sent to. With one registration that is 1,
    // and the datagram arrives byte for byte.
    EXPECT_EQ(running.service().heartbeats().sendToAll(signal), 1);
    EXPECT_EQ(client.receive(), signal);
    EXPECT_TRUE(running.service().heartbeats().sendTo(kDemo, "second"));
    EXPECT_EQ(client.receive(), QByteArray("second"));
    // An account with no registration gets nothing, and sendTo reports that with false.
    EXPECT_FALSE(running.service().heartbeats().sendTo(QStringLiteral("13500000000"), "nobody"));

    // A later heartbeat from another socket moves the account there.
    LoopbackSocket moved;
    moved.sendTo(running.service().udpPort(), R"({"f":0,"phone":"13912345678"})");
    // The second socket's heartbeat replaces the entry rather than adding one. The next sendToAll
    // still reaches exactly one client, and that client is the new socket.
    ASSERT_TRUE(WaitUntil([&] {
        const auto e = running.service().registry().find(kDemo, HeartbeatRegistry::Clock::now());
        return e && e->port == moved.port();
    }));
    EXPECT_EQ(running.service().heartbeats().sendToAll("third"), 1);
    EXPECT_EQ(moved.receive(), QByteArray("third"));
}

TEST(ServiceHeartbeats, MalformedDatagramsAreDropped)
{
    RunningService running;
    LoopbackSocket client;
    // Each datagram is dropped for its own reason. The first is well formed but nobody has logged
    // in since the service started. The last carries about 30 KB of padding.
    const QByteArray datagrams[] = {
        kDemoHeartbeat, // the account has not logged in since the start
        "not json",
        "[0]",
        R"({"f":1,"phone":"13912345678"})",
        R"({"f":"0","phone":"13912345678"})",
        R"({"f":0})",
        R"({"f":0,"phone":13912345678})",
        R"({"f":0,"phone":"13500000000"})", // no such account
        QByteArray(R"({"f":0,"phone":"13912345678","pad":")") + QByteArray(30000, 'x') + "\"}",
    };
    for (const QByteArray& d : datagrams)
        client.sendTo(running.service().udpPort(), d);
    // The exact count shows that each datagram is dropped and counted once, with none registered.
    const int expected = static_cast<int>(std::size(datagrams));
    EXPECT_TRUE(WaitUntil([&] { return running.service().heartbeats().droppedCount() == expected; }))
        << running.service().heartbeats().droppedCount();
    EXPECT_EQ(running.service().registry().size(), 0);
    EXPECT_EQ(running.service().heartbeats().sendToAll("x"), 0);
}

TEST(ServiceHeartbeats, OnlyTheAddressOfTheLoginRegistersAnAccount)
{
    RunningService running;
    service::DataService& service = running.service();
    const quint16 udp = service.udpPort();
    ASSERT_TRUE(loginFrom(service.httpPort(), "127.0.0.1"));

    // A stranger who knows the number, before the client's own heartbeat and after it.
    LoopbackSocket stranger("127.0.0.2");
    stranger.sendTo(udp, kDemoHeartbeat);
    // The stranger's heartbeat is dropped even though no registration exists yet, so an
    // unregistered account cannot be claimed from another address.
    ASSERT_TRUE(WaitUntil([&] { return service.heartbeats().droppedCount() == 1; }));
    EXPECT_EQ(service.heartbeats().sendToAll("before"), 0);

    LoopbackSocket client("127.0.0.1");
    client.sendTo(udp, kDemoHeartbeat);
    ASSERT_TRUE(WaitUntil([&] { return service.registry().size() == 1; }));
    // A datagram whose source names a third address, as a spoofed one would.
    LoopbackSocket third("127.0.0.3");
    stranger.sendTo(udp, kDemoHeartbeat);
    third.sendTo(udp, kDemoHeartbeat);
    // The count rises from 1 to 3, so both later heartbeats are dropped and the client's entry
    // stays in place.
    ASSERT_TRUE(WaitUntil([&] { return service.heartbeats().droppedCount() == 3; }));

    EXPECT_EQ(service.heartbeats().sendToAll("signal"), 1);
    EXPECT_TRUE(service.heartbeats().sendTo(kDemo, "to the account"));
    EXPECT_EQ(client.receive(), QByteArray("signal"));
    EXPECT_EQ(client.receive(), QByteArray("to the account"));
    // A short 200 ms wait is enough, because no datagram is expected here.
    EXPECT_FALSE(stranger.receive(200)) << "the stranger gets no pushes";
    EXPECT_FALSE(third.receive(200)) << "the third address gets no pushes";
}

TEST(ServiceHeartbeats, ALoginFromAnotherDeviceEndsTheOldRegistration)
{
    RunningService running;
    service::DataService& service = running.service();
    const quint16 udp = service.udpPort();
    ASSERT_TRUE(loginFrom(service.httpPort(), "127.0.0.1"));
    LoopbackSocket first("127.0.0.1");
    first.sendTo(udp, kDemoHeartbeat);
    ASSERT_TRUE(WaitUntil([&] { return service.registry().size() == 1; }));

    // The same device logging in again from the same address keeps its registration.
    ASSERT_TRUE(loginFrom(service.httpPort(), "127.0.0.1"));
    // The login reply has already arrived, so the registry is checked at once, without polling.
    EXPECT_EQ(service.registry().size(), 1);

    // The account moves to another device on another address: the first gets nothing more,
    // and its heartbeats no longer count.
    ASSERT_TRUE(loginFrom(service.httpPort(), "127.0.0.2", kOtherSn));
    // A login with another sn from another address removes the old registration straight away,
    // before any heartbeat from the new device.
    EXPECT_EQ(service.registry().size(), 0);
    EXPECT_EQ(service.heartbeats().sendToAll("nobody yet"), 0);
    first.sendTo(udp, kDemoHeartbeat);
    // This is the first drop in this test, so a count of 1 means the old device's heartbeat was
    // refused.
    ASSERT_TRUE(WaitUntil([&] { return service.heartbeats().droppedCount() == 1; }));

    LoopbackSocket second("127.0.0.2");
    second.sendTo(udp, kDemoHeartbeat);
    ASSERT_TRUE(WaitUntil([&] { return service.registry().size() == 1; }));
    EXPECT_EQ(service.heartbeats().sendToAll("moved"), 1);
    EXPECT_EQ(second.receive(), QByteArray("moved"));
    EXPECT_FALSE(first.receive(200));
}

TEST(ServiceHeartbeats, EntriesExpireAfterNinetySeconds)
{
    // The registry is tested directly with explicit time points, so expiry does not depend on the
    // real clock.
    HeartbeatRegistry registry;
    const auto t0 = HeartbeatRegistry::Clock::now();
    ASSERT_TRUE(registry.record(QStringLiteral("13900000001"), 0x7F000001, 5000, t0));
    ASSERT_TRUE(
        registry.record(QStringLiteral("13900000002"), 0x7F000001, 5001, t0 + std::chrono::seconds(60)));
    EXPECT_TRUE(registry.find(QStringLiteral("13900000001"), t0 + std::chrono::seconds(90)));
    // An entry recorded at t0 is still found at exactly 90 s and gone at 91 s, so the 90-second
    // boundary is inclusive.
    EXPECT_FALSE(registry.find(QStringLiteral("13900000001"), t0 + std::chrono::seconds(91)));
    const auto live = registry.active(t0 + std::chrono::seconds(91));
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0].port, 5001);
    // Size 1 after these calls shows that the expired entry has been removed, not just hidden from
    // find and active.
    EXPECT_EQ(registry.size(), 1);
    // a heartbeat renews the entry
    ASSERT_TRUE(
        registry.record(QStringLiteral("13900000002"), 0x7F000001, 5002, t0 + std::chrono::seconds(140)));
    // The renewal at 140 s restarts the 90 s window, so the entry lasts until 230 s and is found
    // at 200 s.
    EXPECT_TRUE(registry.find(QStringLiteral("13900000002"), t0 + std::chrono::seconds(200)));
}

TEST(ServiceHeartbeats, AFloodCannotGrowTheRegistryWithoutBound)
{
    HeartbeatRegistry registry;
    const auto t0 = HeartbeatRegistry::Clock::now();
    // The registry is filled to its limit, with every entry recorded at t0.
    for (qsizetype i = 0; i < HeartbeatRegistry::kMaxEntries; ++i)
        ASSERT_TRUE(registry.record(QString::number(i), 1, 1, t0));
    EXPECT_FALSE(registry.record(QStringLiteral("one more"), 1, 1, t0 + std::chrono::seconds(10)));
    // While the registry is full, an existing key still renews and gets its new address and port.
    // The size stays the same.
    EXPECT_TRUE(registry.record(QStringLiteral("0"), 2, 2, t0 + std::chrono::seconds(10)))
        << "known ones renew";
    EXPECT_EQ(registry.size(), HeartbeatRegistry::kMaxEntries);
    // once the old entries have expired there is room again
    EXPECT_TRUE(registry.record(QStringLiteral("one more"), 1, 1, t0 + std::chrono::seconds(95)));
    // At t0+95 every entry from t0 is older than 90 s, but "0" was renewed at t0+10. Recording
    // therefore removes the expired entries, leaving "0" and "one more".
    EXPECT_EQ(registry.size(), 2);
}
