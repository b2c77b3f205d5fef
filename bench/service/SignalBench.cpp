// The service's signal socket under load, on loopback:
// - BM_PushOneSlotToTenThousand/N: one slot's N signals of the forty varieties pushed to 10,000
//   registered addresses (127.1.x.y, all received by one socket);
// - BM_HeartbeatsFromTenThousandAddresses: 10,000 heartbeats from 10,000 source addresses
//   (127.2.x.y) spread over one second; the counters say how many were registered and lost.
#include "protocol/VarietyCatalogue.h"
#include "service/HeartbeatEndpoint.h"
#include "service/Signals.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

using namespace orvandel;
using namespace orvandel::service;

namespace {

// The count of registered addresses in the push benchmark and of sender addresses in the heartbeat
// benchmark.
constexpr int kAddresses = 10000;

quint32 address(int network, int i)
{
    return (127u << 24) | (quint32(network) << 16) | quint32(i / 250 << 8) | quint32(i % 250 + 1);
}

// A UDP socket on all local addresses and a free port, drained by a thread of its own.
class Sink
{
public:
    Sink()
    {
        // Bound to INADDR_ANY, the socket receives the datagrams sent to every 127.1.x.y address.
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // A 16 MiB receive buffer lets bursts queue up while the thread drains them; the kernel
        // may grant less than this.
        int size = 16 << 20;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // Binding to port 0 lets the kernel choose a free port, and getsockname reads that port
        // back for port().
        socklen_t length = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            constexpr int kBatch = 256;
            // The contents are thrown away and only the count is kept, so 256 bytes per slot are
            // enough; longer datagrams are cut short but still counted.
            static char buffers[kBatch][256];
            iovec parts[kBatch];
            mmsghdr messages[kBatch] = {};
            for (int i = 0; i < kBatch; ++i) {
                parts[i] = {buffers[i], sizeof buffers[i]};
                messages[i].msg_hdr.msg_iov = &parts[i];
                messages[i].msg_hdr.msg_iovlen = 1;
            }
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                // The 50 ms timeout makes the loop check stop_ again at least every 50 ms, which
                // bounds how long the destructor waits.
                if (::poll(&p, 1, 50) <= 0)
                    continue;
                // Takes up to 256 datagrams in one call; MSG_DONTWAIT keeps the call from blocking
                // after poll has woken the thread.
                const int n = ::recvmmsg(fd_, messages, kBatch, MSG_DONTWAIT, nullptr);
                if (n > 0)
                    received_ += n;
            }
        });
    }
    ~Sink()
    {
        // The thread is stopped and joined before the descriptor is closed, so it never reads from
        // a closed socket.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    quint16 port() const { return port_; }
    long long received() const { return received_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<long long> received_{0};
    std::thread thread_;
};

void BM_PushOneSlotToTenThousand(benchmark::State& state)
{
    HeartbeatRegistry registry;
    // The check given to the endpoint accepts any phone and any address.
    HeartbeatEndpoint endpoint(registry, [](const QString&, quint32) { return true; });
    QString error;
    if (!endpoint.start(QStringLiteral("127.0.0.1"), 0, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    Sink sink;
    const auto now = HeartbeatRegistry::Clock::now();
    // Registers 10,000 phones, 13900000000 to 13900009999, each at its own 127.1.x.y address and
    // all at the sink's port, with one shared timestamp.
    for (int i = 0; i < kAddresses; ++i)
        registry.record(QString::number(13900000000LL + i), address(1, i), sink.port(), now);

    std::vector<QByteArray> datagrams;
    // Builds state.range(0) signal datagrams, one per variety from 0 upward, alternating direction
    // 0 with value 28 and direction 1 with value 72.
    for (int v = 0; v < state.range(0); ++v) {
        RecordedSignal s;
        s.variety = v;
        s.time = QDateTime(QDate(2026, 12, 10), QTime(14, 30));
        s.direction = v % 2;
        s.value = v % 2 ? 72 : 28;
        datagrams.push_back(SignalDatagram(s));
    }
    long long sent = 0;
    for (auto _ : state) {
        const HeartbeatEndpoint::Sent result = endpoint.sendToAll(datagrams);
        sent += result.datagrams;
        benchmark::DoNotOptimize(result);
    }
    // The 200 ms pause lets the sink thread drain the datagrams still queued before received() is
    // read; a received_share below 1 means datagrams were lost on loopback.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    state.counters["datagrams_per_push"] = double(sent) / double(state.iterations());
    state.counters["datagrams/s"] = benchmark::Counter(double(sent), benchmark::Counter::kIsRate);
    // std::max keeps the denominator at least 1, so the share is 0 rather than a division by zero
    // when nothing was sent.
    state.counters["received_share"] = double(sink.received()) / double(std::max(1LL, sent));
}
// 8: the busiest slot of the service's data (most slots carry two or three signals);
// 40: one signal for every variety, more than any slot of the data has.
BENCHMARK(BM_PushOneSlotToTenThousand)
    ->Arg(8)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Sends from one socket with the source address chosen per datagram (all of 127/8 is local).
void sendFrom(int fd, quint32 source, quint16 port, const QByteArray& payload)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    iovec part{const_cast<char*>(payload.constData()), static_cast<size_t>(payload.size())};
    // IP_PKTINFO with ipi_spec_dst sets the source address of this single datagram, so one unbound
    // socket can send from many 127.2.x.y addresses.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr m{};
    m.msg_name = &to;
    m.msg_namelen = sizeof to;
    m.msg_iov = &part;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    // The control buffer is sized for exactly one in_pktinfo header, so CMSG_FIRSTHDR points into
    // it.
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    auto* info = reinterpret_cast<in_pktinfo*>(CMSG_DATA(c));
    info->ipi_spec_dst.s_addr = htonl(source);
    ::sendmsg(fd, &m, 0);
}

void BM_HeartbeatsFromTenThousandAddresses(benchmark::State& state)
{
    // The heartbeat bodies are built once, before timing; each one carries the phone 13900000000 +
    // i.
    std::vector<QByteArray> heartbeats;
    for (int i = 0; i < kAddresses; ++i)
        heartbeats.push_back(QByteArray(R"({"f":0,"phone":")") + QByteArray::number(13900000000LL + i) +
                             "\"}");
    const int sender = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    double registered = 0;
    double lost = 0;
    double seconds = 0;
    for (auto _ : state) {
        HeartbeatRegistry registry;
        // A new registry and endpoint on each iteration make the counts start from zero; the check
        // accepts only 11-character phones, and every phone sent here has 11 characters.
        HeartbeatEndpoint endpoint(registry,
                                   [](const QString& phone, quint32) { return phone.size() == 11; });
        QString error;
        if (!endpoint.start(QStringLiteral("127.0.0.1"), 0, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        // Ten every millisecond: 10,000 in one second.
        const auto start = std::chrono::steady_clock::now();
        // Every tenth datagram waits until i × 100 µs after the start, so datagram 5,000 leaves at
        // about 500 ms and the last ones at about one second.
        for (int i = 0; i < kAddresses; ++i) {
            if (i % 10 == 0)
                std::this_thread::sleep_until(start + std::chrono::microseconds(i * 100));
            sendFrom(sender, address(2, i), endpoint.port(), heartbeats[static_cast<size_t>(i)]);
        }
        // Allows up to two more seconds for the endpoint to register the heartbeats, and stops as
        // soon as all 10,000 are in.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (registry.size() < kAddresses && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The time covers both the sending and the wait for registration.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        registered += double(registry.size());
        lost += double(kAddresses - registry.size());
        // Each source address is its own entry.
        const auto live = registry.active(HeartbeatRegistry::Clock::now());
        // Collecting the addresses in a set removes duplicates, so a smaller set than list means
        // two live entries share one source address.
        std::set<quint32> sources;
        for (const auto& c : live)
            sources.insert(c.address);
        if (sources.size() != live.size())
            state.SkipWithError("source addresses were not kept apart");
        endpoint.stop();
    }
    ::close(sender);
    // The counters are averages over the iterations that ran.
    state.counters["registered"] = registered / double(state.iterations());
    state.counters["lost"] = lost / double(state.iterations());
    state.counters["seconds_to_all"] = seconds / double(state.iterations());
}
BENCHMARK(BM_HeartbeatsFromTenThousandAddresses)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
