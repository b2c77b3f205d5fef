// Slow clients: connections that send nothing, or a request a byte at a time, neither keep
// others from being answered nor stay open for long; no address takes every connection.
#include "RawConnection.h"
#include "ServiceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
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
