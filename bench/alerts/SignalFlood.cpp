// A flood of valid signals from the service's address, sent as fast as loopback takes them, into
// the signal channel and the alerts wired as the main window wires them, offscreen. Prints the
// resident memory when idle, every ten seconds of the flood, its peak, at the flood's end and five
// seconds later, and how late a 10 ms timer on the window's thread came while the flood lasted
// (the time a click on a menu would have waited), beside the same without a flood (what the
// machine's other work costs) and the longest hand-on of signals to the pop-ups.
//   signal_flood [seconds] [senders] [ceiling MiB]    default 60 s from 2 senders, 3072 MiB
// The flood stops early when the resident memory passes the ceiling, so that a channel that
// keeps everything cannot take the machine's memory.
#include "alerts/AlertPopup.h"
#include "alerts/SignalAlerts.h"
#include "features/SignalChannel.h"
#include "platform/widgets/Fonts.h"
#include "settings/AlertSettings.h"
#include "testing/ToneRecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace orvandel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kBurst = 64;              // datagrams per sendmmsg
constexpr int kTimerIntervalMs = 10;    // the probe of the event loop
constexpr int kSettleMs = 5000;         // from the flood's end to the last figure
constexpr int kReportEverySeconds = 10; // resident memory while the flood lasts
constexpr int kQuietProbeMs = 3000;     // the probe without a flood

// How late the ticks of a 10 ms timer come, in milliseconds.
class LatenessProbe
{
public:
    LatenessProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kTimerIntervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            lateness_.push_back(sinceTick_.restart() - kTimerIntervalMs);
            if (onTick_)
                onTick_();
        });
    }
    void start(std::function<void()> onTick = {})
    {
        onTick_ = std::move(onTick);
        lateness_.clear();
        sinceTick_.start();
        timer_.start();
    }
    void stop() { timer_.stop(); }
    // "p50 a, p99 b, max c ms" over the ticks since the start.
    std::string summary() const
    {
        std::vector<qint64> sorted = lateness_;
        if (sorted.empty())
            return "no ticks";
        std::sort(sorted.begin(), sorted.end());
        auto at = [&](double share) { return sorted[static_cast<std::size_t>(share * (sorted.size() - 1))]; };
        char text[96];
        std::snprintf(text, sizeof text, "p50 %lld, p99 %lld, max %lld ms (%zu ticks)",
                      static_cast<long long>(at(0.5)), static_cast<long long>(at(0.99)),
                      static_cast<long long>(sorted.back()), sorted.size());
        return text;
    }

private:
    QTimer timer_;
    QElapsedTimer sinceTick_;
    std::vector<qint64> lateness_;
    std::function<void()> onTick_;
};

double ResidentMiB()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Processor time of the calling thread.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

QByteArray ValidSignal(int i)
{
    const char* codes[] = {"qh_boli", "qh_pta", "qh_chunjian", "qh_luowengang"};
    return QStringLiteral(R"({"pcode":"%1","s":%2,"dv":%3,"time":"%4:%5"})")
        .arg(QLatin1String(codes[i % 4]))
        .arg(i % 2)
        .arg(i % 3 == 0 ? 80 : -1)
        .arg(9 + (i / 60) % 6, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'))
        .toUtf8();
}

// Sends valid signals from 127.0.0.1 to `port` until `until` or `stop`, in bursts, as fast as the
// kernel takes them; what the receiver's queue cannot hold, loopback drops.
void Flood(quint16 port, Clock::time_point until, const std::atomic<bool>& stop,
           std::atomic<unsigned long long>& sent)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return;
    }
    std::vector<QByteArray> payloads;
    std::vector<iovec> parts(kBurst);
    std::vector<mmsghdr> messages(kBurst);
    for (int i = 0; i < kBurst; ++i) {
        payloads.push_back(ValidSignal(i));
        parts[i] = {payloads.back().data(), static_cast<size_t>(payloads.back().size())};
        messages[i] = {};
        messages[i].msg_hdr.msg_iov = &parts[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    unsigned long long count = 0;
    while (Clock::now() < until && !stop) {
        const int n = ::sendmmsg(fd, messages.data(), kBurst, 0);
        if (n > 0)
            count += static_cast<unsigned long long>(n);
    }
    ::close(fd);
    sent += count;
}

// Samples the resident memory every few milliseconds on a thread of its own, so that the peak is
// seen even while the window's thread is stuck, and says when it passes the ceiling.
class MemoryWatch
{
public:
    explicit MemoryWatch(double ceilingMiB) : ceilingMiB_(ceilingMiB), thread_([this] { watch(); }) {}
    ~MemoryWatch()
    {
        stop_ = true;
        thread_.join();
    }
    MemoryWatch(const MemoryWatch&) = delete;
    MemoryWatch& operator=(const MemoryWatch&) = delete;

    void floodEnded() { flooding_ = false; }
    double peak() const { return peak_; }
    const std::atomic<bool>& overCeiling() const { return overCeiling_; }

private:
    void watch()
    {
        const Clock::time_point start = Clock::now();
        int reported = 0;
        while (!stop_) {
            const double now = ResidentMiB();
            double seen = peak_.load();
            while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
            }
            if (now > ceilingMiB_ && !overCeiling_.exchange(true))
                std::printf("  passed the ceiling of %.0f MiB: the flood stops\n", ceilingMiB_);
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start);
            if (flooding_ && seconds.count() >= (reported + 1) * kReportEverySeconds) {
                ++reported;
                std::printf("  after %3d s of flood: %8.1f MiB\n", reported * kReportEverySeconds, now);
            }
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    const double ceilingMiB_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> flooding_{true};
    std::atomic<bool> overCeiling_{false};
    std::atomic<double> peak_{0};
    std::thread thread_; // last: starts once the rest is there
};

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    orvandel::platform::SubstituteWindowsFaces();
    QApplication::setQuitOnLastWindowClosed(false); // the pop-ups closed after the warm-up
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int senders = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    const double ceilingMiB = argc > 3 ? std::max(100, std::atoi(argv[3])) : 3072;

    test::ToneRecorder silence; // no sound from a benchmark
    settings::AlertSettings settings;
    features::SignalFeed feed(settings);
    alerts::SignalAlerts alerts(feed, {});
    features::SignalChannel channel;
    if (!channel.open(0)) {
        std::fprintf(stderr, "no UDP port\n");
        return 1;
    }
    QUdpSocket heartbeats; // where the channel's heartbeats would go
    heartbeats.bind(QHostAddress::LocalHost, 0);
    // The longest hand-on, in time and in the thread's own processor time (the rest is waiting for
    // a processor): slots run in the order of their connections, around the program's own.
    QElapsedTimer handOn;
    double handOnStartCpuMs = 0;
    qint64 longestHandOnMs = 0;
    double longestHandOnCpuMs = 0;
    QObject::connect(&channel, &features::SignalChannel::datagramsArrived, [&] {
        handOnStartCpuMs = ThreadCpuMs();
        handOn.start();
    });
    QObject::connect(&channel, &features::SignalChannel::datagramsArrived, &feed,
                     qOverload<const QList<QByteArray>&>(&features::SignalFeed::handle));
    QObject::connect(&channel, &features::SignalChannel::datagramsArrived, [&] {
        longestHandOnMs = std::max(longestHandOnMs, handOn.elapsed());
        longestHandOnCpuMs = std::max(longestHandOnCpuMs, ThreadCpuMs() - handOnStartCpuMs);
    });
    channel.filterBy(&settings);
    channel.setService(QStringLiteral("127.0.0.1"), heartbeats.localPort());
    unsigned long long handedOn = 0;
    QObject::connect(&channel, &features::SignalChannel::datagramsArrived,
                     [&handedOn](const QList<QByteArray>& datagrams) { handedOn += datagrams.size(); });

    // Warm-up: as many pop-ups as can be open, shown and closed, as a program that has shown
    // alerts before.
    QUdpSocket service;
    service.bind(QHostAddress::LocalHost, 0);
    for (int i = 0; i < alerts::SignalAlerts::kMaxOpenPopups; ++i)
        service.writeDatagram(ValidSignal(i), QHostAddress::LocalHost, channel.localPort());
    static_cast<void>(
        QTest::qWaitFor([&] { return alerts.popupCount() == alerts::SignalAlerts::kMaxOpenPopups; }, 5000));
    for (alerts::AlertPopup* popup : alerts.popups())
        popup->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LatenessProbe probe;
    probe.start();
    QTest::qWait(kQuietProbeMs);
    probe.stop();
    const std::string quiet = probe.summary();
    handedOn = 0;
    longestHandOnMs = 0;
    longestHandOnCpuMs = 0;

    const double idle = ResidentMiB();
    std::printf("flood of %d s from %d sender%s on loopback\n", seconds, senders, senders > 1 ? "s" : "");
    std::printf("  idle:                 %8.1f MiB\n", idle);
    std::fflush(stdout);

    MemoryWatch memory(ceilingMiB);
    std::atomic<unsigned long long> sent{0};
    std::atomic<int> running{senders};
    const Clock::time_point until = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int i = 0; i < senders; ++i) {
        threads.emplace_back([&, port = channel.localPort()] {
            Flood(port, until, memory.overCeiling(), sent);
            --running;
        });
    }

    double atEnd = 0;
    double floodSeconds = seconds;
    int openAtEnd = 0;
    QElapsedTimer sinceStart;
    sinceStart.start();
    probe.start([&] {
        if (running > 0)
            return;
        probe.stop();
        memory.floodEnded();
        atEnd = ResidentMiB();
        floodSeconds = static_cast<double>(sinceStart.elapsed()) / 1000.0;
        openAtEnd = alerts.popupCount();
        QTimer::singleShot(kSettleMs, &application, &QCoreApplication::quit);
    });
    QApplication::exec();
    for (std::thread& thread : threads)
        thread.join();

    std::printf("  peak:                 %8.1f MiB (%+.1f)\n", memory.peak(), memory.peak() - idle);
    std::printf("  at the flood's end:   %8.1f MiB (%+.1f)\n", atEnd, atEnd - idle);
    const double after = ResidentMiB();
    std::printf("  %d s after the flood:  %8.1f MiB (%+.1f)\n", kSettleMs / 1000, after, after - idle);
    std::printf("  lateness of a %d ms timer during the flood: %s\n", kTimerIntervalMs,
                probe.summary().c_str());
    std::printf("  the same for %d s before the flood:  %s\n", kQuietProbeMs / 1000, quiet.c_str());
    std::printf("  longest hand-on of signals to the pop-ups: %lld ms; most processor time of one: %.1f ms\n",
                static_cast<long long>(longestHandOnMs), longestHandOnCpuMs);
    std::printf("  flood: %.1f s, %llu datagrams sent (%.0f a second), %llu handed to the alerts, %d pop-ups "
                "open at its end\n",
                floodSeconds, sent.load(), static_cast<double>(sent.load()) / floodSeconds, handedOn,
                openAtEnd);
    return 0;
}
