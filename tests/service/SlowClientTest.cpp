// Slow clients: connections that send nothing, or a request a byte at a time, neither keep
// others from being answered nor stay open for long; no address takes every connection. How
// quickly requests are answered meanwhile is measured in bench/service/, not checked here.
#include "RawConnection.h"
#include "ServiceFixture.h"
#include "testing/LogCapture.h"
#include "testing/Polling.h"

#include "service/HttpServer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace orvandel;
using namespace orvandel::test;

namespace {

using Connections = std::vector<std::unique_ptr<RawConnection>>;

Connections openConnections(std::uint16_t port, int count, const char* from = nullptr)
{
    Connections connections;
    for (int i = 0; i < count; ++i)
        connections.push_back(std::make_unique<RawConnection>(port, from));
    return connections;
}

// Sends each connection the start of a request, then one more header byte every `pause`,
// never finishing it, until destroyed.
class Trickle
{
public:
    Trickle(Connections& connections, std::chrono::milliseconds pause) : connections_(connections)
    {
        for (auto& c : connections_)
            c->send("POST /QH HTTP/1.1\r\nX-Slow: ");
        thread_ = std::thread([this, pause] {
            while (!stop_) {
                std::this_thread::sleep_for(pause);
                for (auto& c : connections_)
                    c->send("x");
            }
        });
    }
    ~Trickle()
    {
        stop_ = true;
        thread_.join();
    }

private:
    Connections& connections_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// How many of `connections` the server has closed by now.
int ClosedNow(Connections& connections)
{
    int closed = 0;
    for (auto& c : connections)
        closed += c->closedByServerWithin(0) ? 1 : 0;
    return closed;
}

// Waits until the server holds `count` connections.
bool Holds(RunningService& running, std::size_t count)
{
    return WaitUntil([&] { return running.service().http()->openConnections() == count; });
}

} // namespace

TEST(ServiceSlowClients, RequestsAreAnsweredWhileSlowConnectionsAreOpen)
{
    RunningService running;
    const std::uint16_t port = running.service().httpPort();
    Connections trickling = openConnections(port, 64);
    Trickle trickle(trickling, std::chrono::milliseconds(1000));
    Connections idle = openConnections(port, 200);
    ASSERT_TRUE(Holds(running, 264));

    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(LoginDemo()) << "request " << i;
        // Answered while the slow ones were still there, not once the service had dropped them.
        EXPECT_EQ(ClosedNow(trickling) + ClosedNow(idle), 0) << "request " << i;
    }
}

TEST(ServiceSlowClients, RequestsAreAnsweredWhileSlowConnectionsReturn)
{
    RunningService running;
    const std::uint16_t port = running.service().httpPort();
    // The server has threads left over from connections that are gone when a bigger wave
    // of slow connections comes in at once.
    for (const int wave : {100, 300}) {
        Connections trickling = openConnections(port, wave);
        Trickle trickle(trickling, std::chrono::milliseconds(1000));
        ASSERT_TRUE(Holds(running, static_cast<std::size_t>(wave))) << "wave of " << wave;
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(LoginDemo()) << "wave of " << wave << ", request " << i;
            EXPECT_EQ(ClosedNow(trickling), 0) << "wave of " << wave << ", request " << i;
        }
    }
}

TEST(ServiceSlowClients, IdleAndTricklingConnectionsAreClosed)
{
    LogCapture log;
    RunningService running;
    const std::uint16_t port = running.service().httpPort();
    // More idle connections than a fixed set of workers would see to at once.
    Connections idle = openConnections(port, 300);
    Connections trickling = openConnections(port, 8);
    Trickle trickle(trickling, std::chrono::milliseconds(200));

    EXPECT_TRUE(WaitUntil([&] { return ClosedNow(idle) == 300; })) << ClosedNow(idle) << " of 300 closed";
    // A request that never ends is dropped at its deadline however steadily it arrives.
    EXPECT_TRUE(WaitUntil([&] { return ClosedNow(trickling) == 8; }))
        << ClosedNow(trickling) << " of 8 closed";
    EXPECT_EQ(log.linesWith(QStringLiteral("a request took longer than")).size(), 8)
        << log.lines().join('\n').toStdString();
}

// Sets the soft limit of open files for a test's lifetime, as the session a program starts in
// gives it.
class OpenFileLimit
{
public:
    explicit OpenFileLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min(soft, saved_.rlim_cur);
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    static rlim_t soft()
    {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        return limit.rlim_cur;
    }

private:
    rlimit saved_{};
};

TEST(ServiceSlowClients, ConnectionsAreLimitedInAllAndPerAddress)
{
    // Debian's sessions and services start with a soft limit of 1024 open files, fewer than the
    // connections the server admits (and, here, their clients in the same process).
    OpenFileLimit sessionDefault(1024);
    RunningService running;
    const rlim_t needed = service::HttpServer::kOpenFilesWanted;
    if (OpenFileLimit::soft() < needed)
        GTEST_SKIP() << "the hard limit of open files allows only " << OpenFileLimit::soft() << " of "
                     << needed;
    service::HttpServer& server = *running.service().http();
    const std::uint16_t port = running.service().httpPort();
    const int perAddress = static_cast<int>(service::HttpServer::kMaxConnectionsPerAddress);
    const int total = static_cast<int>(service::HttpServer::kMaxConnections);
    ASSERT_EQ(total % perAddress, 0);
    const auto held = [&] { return static_cast<int>(server.openConnections()); };
    // Idle connections are dropped after 5 s; every count below is taken before.

    Connections first = openConnections(port, perAddress + 1, "127.0.0.2");
    EXPECT_TRUE(WaitUntil([&] { return ClosedNow(first) == 1 && held() == perAddress; }))
        << "one address beyond its limit: " << ClosedNow(first) << " closed, " << held() << " held";
    Connections other = openConnections(port, 1, "127.0.0.3");
    EXPECT_TRUE(WaitUntil([&] { return held() == perAddress + 1; })) << "another address is still let in";
    EXPECT_EQ(ClosedNow(other), 0);

    std::vector<Connections> more;
    for (int i = 1; i < total / perAddress; ++i) {
        const std::string from = "127.0.1." + std::to_string(i);
        more.push_back(openConnections(port, i == 1 ? perAddress - 1 : perAddress, from.c_str()));
    }
    Connections beyond = openConnections(port, 1, "127.0.0.9");
    // Each connection is admitted on its own thread, so which of the last ones is refused
    // depends on which thread runs first; how many are let in does not.
    const auto closedInAll = [&] {
        int closed = ClosedNow(first) + ClosedNow(other) + ClosedNow(beyond);
        for (Connections& connections : more)
            closed += ClosedNow(connections);
        return closed;
    };
    EXPECT_TRUE(WaitUntil([&] { return held() == total && closedInAll() == 2; }))
        << "connections beyond the limit in all: " << held() << " held, " << closedInAll() << " closed";
    const int beyondHeld = 1 - ClosedNow(beyond);
    first.clear();
    other.clear();
    more.clear();
    // Closed connections no longer count.
    EXPECT_TRUE(WaitUntil([&] { return held() == beyondHeld; })) << held() << " held";
    Connections again = openConnections(port, 1, "127.0.0.9");
    EXPECT_TRUE(WaitUntil([&] { return held() == beyondHeld + 1; })) << held() << " held";
    EXPECT_EQ(ClosedNow(again), 0);
    EXPECT_TRUE(LoginDemo());
}
