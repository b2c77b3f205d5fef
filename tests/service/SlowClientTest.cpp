// Slow clients: connections that send nothing, or a request a byte at a time, neither keep
// others from being answered nor stay open for long; no address takes every connection.
#include "RawConnection.h"
#include "ServiceFixture.h"

#include "service/HttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace orvandel;
using namespace orvandel::test;

namespace {

using Clock = std::chrono::steady_clock;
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

// How many of `connections` the server has not closed by `deadline`.
int stillOpenAt(Connections& connections, Clock::time_point deadline)
{
    int open = 0;
    for (auto& c : connections) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (!c->closedByServerWithin(static_cast<int>(std::max<long long>(left.count(), 0))))
            ++open;
    }
    return open;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

TEST(ServiceSlowClients, RequestsAreAnsweredWhileSlowConnectionsAreOpen)
{
    RunningService running;
    const std::uint16_t port = running.service().httpPort();
    Connections trickling = openConnections(port, 64);
    Trickle trickle(trickling, std::chrono::milliseconds(1000));
    Connections idle = openConnections(port, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        const bool loggedIn = LoginDemo();
        const double seconds = secondsSince(start);
        EXPECT_TRUE(loggedIn);
        EXPECT_LT(seconds, 2.0) << "request " << i;
    }
}

TEST(ServiceSlowClients, RequestsAreAnsweredWhileSlowConnectionsReturn)
{
    RunningService running;
    const std::uint16_t port = running.service().httpPort();
    // The server has threads left over from connections that are gone when a bigger wave
    // of slow connections comes in at once.
    for (int wave = 0; wave < 2; ++wave) {
        Connections trickling = openConnections(port, wave == 0 ? 100 : 300);
        Trickle trickle(trickling, std::chrono::milliseconds(1000));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (int i = 0; i < 3; ++i) {
            const auto start = Clock::now();
            const bool loggedIn = LoginDemo();
            const double seconds = secondsSince(start);
            EXPECT_TRUE(loggedIn);
            EXPECT_LT(seconds, 2.0) << "wave " << wave << ", request " << i;
        }
    }
}

TEST(ServiceSlowClients, IdleAndTricklingConnectionsAreClosed)
{
    RunningService running;
    const std::uint16_t port = running.service().httpPort();
    const auto start = Clock::now();
    // More idle connections than a fixed set of workers would see to at once.
    Connections idle = openConnections(port, 300);
    Connections trickling = openConnections(port, 8);
    Trickle trickle(trickling, std::chrono::milliseconds(200));

    EXPECT_EQ(stillOpenAt(idle, start + std::chrono::seconds(14)), 0);
    // A request that never ends is dropped at its deadline however steadily it arrives.
    EXPECT_EQ(stillOpenAt(trickling, start + std::chrono::seconds(16)), 0);
    EXPECT_LT(secondsSince(start), 20.0);
}

TEST(ServiceSlowClients, ConnectionsAreLimitedInAllAndPerAddress)
{
    RunningService running;
    const std::uint16_t port = running.service().httpPort();
    const int perAddress = static_cast<int>(service::HttpServer::kMaxConnectionsPerAddress);
    const int total = static_cast<int>(service::HttpServer::kMaxConnections);
    ASSERT_EQ(total % perAddress, 0);
    // Idle connections are dropped after 5 s; every count below is taken well before.
    auto openWithin = [](Connections& connections, int milliseconds) {
        return stillOpenAt(connections, Clock::now() + std::chrono::milliseconds(milliseconds));
    };

    Connections first = openConnections(port, perAddress + 1, "127.0.0.2");
    EXPECT_EQ(openWithin(first, 800), perAddress) << "one address beyond its limit";
    Connections other = openConnections(port, 1, "127.0.0.3");
    EXPECT_EQ(openWithin(other, 300), 1) << "another address is still let in";

    std::vector<Connections> more;
    for (int i = 1; i < total / perAddress; ++i) {
        const std::string from = "127.0.1." + std::to_string(i);
        more.push_back(openConnections(port, i == 1 ? perAddress - 1 : perAddress, from.c_str()));
    }
    Connections beyond = openConnections(port, 1, "127.0.0.9");
    // Each connection is admitted on its own thread, so which of the last ones is refused
    // depends on which thread runs first; how many are let in does not.
    const auto deadline = Clock::now() + std::chrono::milliseconds(1000);
    int open = stillOpenAt(first, deadline) + stillOpenAt(other, deadline) + stillOpenAt(beyond, deadline);
    for (Connections& connections : more)
        open += stillOpenAt(connections, deadline);
    EXPECT_EQ(open, total) << "connections beyond the limit in all";
    first.clear();
    other.clear();
    more.clear();
    // Closed connections no longer count.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Connections again = openConnections(port, 1, "127.0.0.9");
    EXPECT_EQ(openWithin(again, 300), 1);
    const auto start = Clock::now();
    EXPECT_TRUE(LoginDemo());
    EXPECT_LT(secondsSince(start), 2.0);
}
