// The service's UDP socket: who owns the descriptor, and that nothing is sent through a closed one.
#include "service/UdpSocket.h"
#include "service/HeartbeatEndpoint.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <optional>
#include <utility>

using namespace orvandel::service;

namespace {

// Asks the kernel for the descriptor's flags; fcntl returns -1 for a number that names no open
// descriptor, so a closed socket reads false, and negative numbers are refused before the call.
bool IsOpen(int descriptor)
{
    return descriptor >= 0 && ::fcntl(descriptor, F_GETFD) != -1;
}

} // namespace

TEST(UdpSocket, BindsAFreePortAndClosesItsDescriptorWhenItGoes)
{
    // Declared outside the block so the number can still be checked after the socket's destructor
    // has run at the closing brace.
    int descriptor = -1;
    {
        QString error;
        // Port 0 lets the system choose a free port, so port() must report the one actually given,
        // never 0.
        const std::optional<UdpSocket> socket = UdpSocket::bind(QStringLiteral("127.0.0.1"), 0, &error);
        ASSERT_TRUE(socket) << error.toStdString();
        EXPECT_NE(socket->port(), 0);
        descriptor = socket->descriptor();
        EXPECT_TRUE(IsOpen(descriptor));
    }
    EXPECT_FALSE(IsOpen(descriptor));
}

TEST(UdpSocket, AMoveHandsTheDescriptorOver)
{
    std::optional<UdpSocket> first = UdpSocket::bind(QStringLiteral("127.0.0.1"), 0, nullptr);
    ASSERT_TRUE(first);
    const int descriptor = first->descriptor();
    const quint16 port = first->port();

    // Move construction; first still holds a moved-from object, so reset() below runs that
    // object's destructor on purpose.
    UdpSocket second = std::move(*first);
    first.reset(); // the moved-from socket closes nothing
    EXPECT_TRUE(IsOpen(descriptor));
    EXPECT_EQ(second.descriptor(), descriptor);
    EXPECT_EQ(second.port(), port);

    std::optional<UdpSocket> third = UdpSocket::bind(QStringLiteral("127.0.0.1"), 0, nullptr);
    ASSERT_TRUE(third);
    const int replaced = third->descriptor();
    *third = std::move(second); // the one it held is closed, the moved one kept
    EXPECT_FALSE(IsOpen(replaced));
    EXPECT_TRUE(IsOpen(descriptor));
    EXPECT_EQ(third->descriptor(), descriptor);
}

TEST(UdpSocket, SaysWhyItCannotBind)
{
    // The address cases pass port 0, so they can fail only on the address: an octet over 255 and a
    // host name are both refused, not resolved.
    const struct
    {
        const char* name;
        const char* address;
        bool takenPort;
        const char* error;
    } cases[] = {
        {"no IPv4 address", "300.1.1.1", false, "bad UDP address 300.1.1.1"},
        {"host name", "localhost", false, "bad UDP address localhost"},
        {"port taken", "127.0.0.1", true, "cannot bind UDP 127.0.0.1:"},
    };
    // Keeps one port bound for the whole loop so the taken-port case collides with it.
    const std::optional<UdpSocket> holder = UdpSocket::bind(QStringLiteral("127.0.0.1"), 0, nullptr);
    ASSERT_TRUE(holder);
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(
            UdpSocket::bind(QString::fromLatin1(c.address), c.takenPort ? holder->port() : 0, &error))
            << c.name;
        // startsWith, since the taken-port message goes on after the colon with text the table
        // does not fix.
        EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.error))) << c.name << ": " << error.toStdString();
    }
}

TEST(HeartbeatEndpoint, SendsNothingOnceStoppedAndBindsAfreshOnARestart)
{
    HeartbeatRegistry registry;
    HeartbeatEndpoint endpoint(registry, [](const QString&, quint32) { return true; });
    const std::optional<UdpSocket> client = UdpSocket::bind(QStringLiteral("127.0.0.1"), 0, nullptr);
    ASSERT_TRUE(client);
    // One entry with the client's port, so a started endpoint sends one datagram per sendToAll.
    registry.record(QStringLiteral("13912345678"), 0x7f000001, client->port(),
                    HeartbeatRegistry::Clock::now());

    EXPECT_EQ(endpoint.sendToAll(QByteArray("x")), 0) << "not started";
    ASSERT_TRUE(endpoint.start(QStringLiteral("127.0.0.1"), 0, nullptr));
    EXPECT_EQ(endpoint.sendToAll(QByteArray("x")), 1);
    EXPECT_TRUE(endpoint.sendTo(QStringLiteral("13912345678"), QByteArray("x")));

    endpoint.stop();
    // After stop, both sendToAll overloads report zero and sendTo fails: nothing passes through
    // the closed socket.
    EXPECT_EQ(endpoint.sendToAll(QByteArray("x")), 0);
    EXPECT_EQ(endpoint.sendToAll(std::vector<QByteArray>{"x", "y"}).datagrams, 0);
    EXPECT_FALSE(endpoint.sendTo(QStringLiteral("13912345678"), QByteArray("x")));

    // Restart binds again on a fresh free port; the registry entry outlives stop, so the same
    // single entry is reached.
    ASSERT_TRUE(endpoint.start(QStringLiteral("127.0.0.1"), 0, nullptr));
    EXPECT_NE(endpoint.port(), 0);
    EXPECT_EQ(endpoint.sendToAll(QByteArray("x")), 1);
}
