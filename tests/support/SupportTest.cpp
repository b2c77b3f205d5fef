// The fixtures other tests stand on: a fault in them would hide faults in the program.
#include "testing/Controls.h"
#include "testing/Polling.h"
#include "testing/TestEnvironment.h"

#include <QLabel>
#include <QUdpSocket>
#include <QWidget>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

using namespace orvandel::test;

namespace {

// Connects to 127.0.0.1:`port`; 0 when connected, else the error.
int ConnectError(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    // errno is read straight after connect, before close can change it.
    const int error = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

TEST(Controls, AMissingControlEndsTheTestInsteadOfGivingNull)
{
    QWidget window;
    auto* label = new QLabel(&window);
    label->setObjectName(QStringLiteral("lbl1"));
    EXPECT_EQ(Control<QLabel>(&window, "lbl1"), label);
    EXPECT_THROW(Control<QLabel>(&window, "lbl2"), MissingControl);
    // findChild searches only the object's descendants, so the label cannot find itself.
    EXPECT_THROW(Control<QWidget>(label, "lbl1"), MissingControl) << "a control does not find itself";
}

TEST(HeldPort, NoOneElseTakesItAndAConnectionIsRefused)
{
    const HeldPort tcp(HeldPort::Kind::Tcp);
    ASSERT_NE(tcp.number(), 0);
    // The held TCP socket is bound but never listening, so a connection to it is refused rather
    // than accepted.
    EXPECT_EQ(ConnectError(tcp.number()), ECONNREFUSED);

    const HeldPort udp(HeldPort::Kind::Udp);
    ASSERT_NE(udp.number(), 0);
    QUdpSocket other;
    // With DontShareAddress, a bind to the held port must fail while HeldPort owns it.
    EXPECT_FALSE(other.bind(QHostAddress::LocalHost, udp.number(), QAbstractSocket::DontShareAddress));
}

TEST(BindOnFreeUdpPort, TriesAnotherPortWhileTheOneOfferedIsTaken)
{
    std::vector<std::uint16_t> offered;
    const std::uint16_t bound = BindOnFreeUdpPort([&](std::uint16_t port) {
        offered.push_back(port);
        // Returning false plays a port that someone else took between the kernel offering it and
        // the caller binding it.
        return offered.size() == 3; // the first two were taken in between
    });
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(bound, offered.back());
    for (const std::uint16_t port : offered)
        EXPECT_NE(port, 0);

    // A callback that always fails exhausts every attempt, and the result is 0.
    EXPECT_EQ(BindOnFreeUdpPort([](std::uint16_t) { return false; }), 0) << "gives up in the end";
}

TEST(WaitUntil, ReturnsOnceAnotherThreadHasDoneItsWork)
{
    std::atomic<bool> done{false};
    // The worker may finish before or after the first check; WaitUntil must succeed either way.
    std::thread worker([&] { done = true; });
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    worker.join();
    // A condition that never holds returns false once the 20 ms limit passes.
    EXPECT_FALSE(WaitUntil([] { return false; }, std::chrono::milliseconds(20)));
}
