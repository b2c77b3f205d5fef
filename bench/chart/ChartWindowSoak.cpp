// A trading afternoon of three auto-refreshing chart windows, compressed: the real windows in a
// window frame offscreen, each with 自动刷新 ticked, against the stand-in service on loopback.
// The platform clock is a fake one inside trading hours, moved on a second for every round of
// events, so the windows refresh by their own rule. Only the one-second timers are shortened
// (the refresh count-down and the query button's cool-down), so that a few thousand queries take
// a minute instead of a trading week; each query still goes through its nine ticks, its
// cool-down and its repaints. Prints the resident memory and the heap in use after a warm-up and
// at checkpoints, and the growth per 1,000 queries.
//
//   chart_window_soak [queries after the warm-up, default 3000] [warm-up queries, default 300]
//
// Exits with 1 when a request failed or the windows showed a message, 2 on a usage error.
#include "LoopbackService.h"
#include "chart/ChartWindow.h"
#include "chart/ChartWindowOpener.h"
#include "platform/widgets/Fonts.h"
#include "protocol/Reply.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/http/HttpTransport.h"
#include "session/Session.h"
#include "settings/AlertSettings.h"
#include "testing/FakeClock.h"
#include "testing/MessageRecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QTimer>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace orvandel;

namespace {

// A Thursday afternoon, in the 13:30 – 15:00 trading window; the fake clock goes back to its start
// before it would leave the window.
const QDateTime kAfternoonStart(QDate(2026, 12, 10), QTime(13, 31));
const QTime kAfternoonLast(14, 59);

struct Variety
{
    const char* name;
    const char* code;
};
const Variety kVarieties[] = {
    {"铁矿石", "qh_tiekuangshi"}, {"螺纹钢", "qh_luowengang"}, {"纯碱", "qh_chunjian"}};

// The program's transport, counting the requests that came back and those that failed.
class CountingTransport : public protocol::Transport
{
public:
    void post(const protocol::RequestEnvelope& envelope, QObject* receiver,
              protocol::ReplyHandler done) override
    {
        http_.post(envelope, receiver,
                   [this, done = std::move(done)](const protocol::TransportResult& result) {
                       ++posts;
                       if (!protocol::ClassifyReply(result).succeeded())
                           ++failures;
                       done(result);
                   });
    }
    void postToGateway(const QString& message, QObject* receiver, protocol::ReplyHandler done) override
    {
        http_.postToGateway(message, receiver, std::move(done));
    }
    void downloadGroupPicture(QObject* receiver, protocol::ReplyHandler done) override
    {
        http_.downloadGroupPicture(receiver, std::move(done));
    }
    // Waits for the reply: for the login before the windows open.
    protocol::TransportResult postAndWait(const protocol::RequestEnvelope& envelope)
    {
        return http_.post(envelope);
    }

    long posts = 0;
    long failures = 0;

private:
    protocol::HttpTransport http_;
};

struct Memory
{
    double residentMiB = 0;
    // What malloc has handed out and not had back: growth here is memory the program holds,
    // growth of the resident size alone is the allocator keeping freed pages.
    double heapInUseMiB = 0;
};

Memory measure()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    const struct mallinfo2 heap = mallinfo2();
    constexpr double mebibyte = 1024.0 * 1024.0;
    return {static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / mebibyte,
            static_cast<double>(heap.uordblks + heap.hblkhd) / mebibyte};
}

void print(const char* when, const Memory& memory)
{
    std::printf("%s: resident %.2f MiB, heap in use %.2f MiB\n", when, memory.residentMiB,
                memory.heapInUseMiB);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvandel::platform::SubstituteWindowsFaces();
    const long measured = argc > 1 ? std::atol(argv[1]) : 3000;
    const long warmUp = argc > 2 ? std::atol(argv[2]) : 300;
    if (argc > 3 || measured <= 0 || warmUp < 0) {
        std::fprintf(stderr, "usage: chart_window_soak [queries after the warm-up] [warm-up queries]\n");
        return 2;
    }

    bench::LoopbackService service(kAfternoonStart);
    if (!service.started())
        return 1;

    test::FakeClock clock(kAfternoonStart);
    test::MessageRecorder messages;
    CountingTransport transport;
    settings::AlertSettings alerts;
    session::Session session(transport, alerts);
    const QString account = QString::fromLatin1(service::kDemoAccount);
    const protocol::Reply login = protocol::ClassifyReply(
        transport.postAndWait(protocol::LoginRequest(account, QString::fromLatin1(service::kDemoPassword),
                                                     QStringLiteral("1.8.1"), protocol::DeviceId())));
    if (!login.succeeded()) {
        std::fprintf(stderr, "the demo account could not log in: %s\n", qPrintable(login.problem));
        service.stop();
        return 1;
    }
    session.setPhone(account);

    QMdiArea frame;
    frame.resize(1600, 1000);
    frame.show();
    for (const Variety& variety : kVarieties) {
        chart::ChartWindow* window = chart::OpenChartWindow(&frame, session, QString::fromUtf8(variety.name),
                                                            QString::fromLatin1(variety.code));
        for (const char* timer : {"tmr_auto", "tmr_btn_jg"})
            window->findChild<QTimer*>(QString::fromLatin1(timer))->setInterval(0);
        window->findChild<QCheckBox*>(QStringLiteral("chk_refresh"))->click();
    }

    // A round of events is a second: every window takes one refresh tick and one cool-down tick.
    const auto runQueries = [&](long queries) {
        const long target = transport.posts + 2 * queries; // a query posts both chart requests
        while (transport.posts < target) {
            clock.advance(1000);
            if (clock.now().time() > kAfternoonLast)
                clock.set(kAfternoonStart);
            // The replies come back from the transport's threads while the loop waits here.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    };

    runQueries(warmUp);
    const Memory start = measure();
    std::printf("%ld warm-up queries over %zu windows\n", warmUp, std::size(kVarieties));
    print("after the warm-up", start);
    const long step = std::max(1L, measured / 6);
    for (long done = 0; done < measured;) {
        const long n = std::min(step, measured - done);
        runQueries(n);
        done += n;
        const QByteArray when =
            QByteArray("  +") + QByteArray::number(static_cast<qlonglong>(done)) + " queries";
        print(when.constData(), measure());
    }
    const Memory end = measure();
    const double thousands = static_cast<double>(measured) / 1000.0;
    std::printf("growth per 1,000 queries after the warm-up: resident %.3f MiB, heap in use %.3f MiB\n",
                (end.residentMiB - start.residentMiB) / thousands,
                (end.heapInUseMiB - start.heapInUseMiB) / thousands);
    std::printf("requests %ld, failed %ld; messages shown %lld\n", transport.posts, transport.failures,
                static_cast<long long>(messages.entries.size()));

    service.stop();
    return transport.failures == 0 && messages.entries.isEmpty() ? 0 : 1;
}
