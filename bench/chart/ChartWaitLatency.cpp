// How late the program's event loop turns while chart requests wait on a slow line: three chart
// windows in a window frame offscreen, against the stand-in service on loopback answering every
// request late (--reply-delay-ms). Each round queries all three windows at once and waits for
// their charts; all the while a 10 ms timer notes how late each of its turns comes. A user sees a
// program that answers when no turn is later than 50 ms. Prints the turns and their lateness.
//
//   chart_wait_latency [rounds, default 4] [reply delay in ms, default 1000]
//
// Exits with 1 when a window showed a message or the service did not start, 2 on a usage error.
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
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace orvandel;

namespace {

const QDateTime kNow(QDate(2026, 12, 10), QTime(16, 0));
const char* const kVarieties[][2] = {
    {"铁矿石", "qh_tiekuangshi"}, {"螺纹钢", "qh_luowengang"}, {"纯碱", "qh_chunjian"}};

double percentile(std::vector<qint64> sorted, double share)
{
    if (sorted.empty())
        return 0;
    const auto at = static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1));
    return static_cast<double>(sorted[at]);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvandel::platform::SubstituteWindowsFaces();
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 4;
    const int delayMs = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (argc > 3 || rounds <= 0 || delayMs < 0 || delayMs > 60000) {
        std::fprintf(stderr, "usage: chart_wait_latency [rounds] [reply delay in ms]\n");
        return 2;
    }

    bench::LoopbackService service(kNow, {QStringLiteral("--reply-delay-ms"), QString::number(delayMs)});
    if (!service.started())
        return 1;

    test::FakeClock clock(kNow);
    test::MessageRecorder messages;
    protocol::HttpTransport transport;
    settings::AlertSettings alerts;
    session::Session session(transport, alerts);
    const QString account = QString::fromLatin1(service::kDemoAccount);
    const protocol::Reply login = protocol::ClassifyReply(
        transport.post(protocol::LoginRequest(account, QString::fromLatin1(service::kDemoPassword),
                                              QStringLiteral("1.8.1"), protocol::DeviceId())));
    if (!login.succeeded()) {
        std::fprintf(stderr, "the demo account could not log in: %s\n", qPrintable(login.problem));
        return 1;
    }
    session.setPhone(account);

    QMdiArea frame;
    frame.resize(1600, 1000);
    frame.show();
    std::vector<chart::ChartWindow*> windows;
    for (const auto& variety : kVarieties)
        windows.push_back(chart::OpenChartWindow(&frame, session, QString::fromUtf8(variety[0]),
                                                 QString::fromLatin1(variety[1])));

    // A window waits while its busy cursor is up.
    const auto anyWaiting = [&] {
        return std::any_of(windows.begin(), windows.end(),
                           [](const QWidget* w) { return w->cursor().shape() == Qt::BusyCursor; });
    };
    std::vector<qint64> lateness;
    QElapsedTimer sinceLast;
    QTimer beat;
    beat.setInterval(10);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        if (anyWaiting())
            lateness.push_back(std::max<qint64>(0, sinceLast.elapsed() - beat.interval()));
        sinceLast.restart();
    });
    int roundsDone = 0;
    QElapsedTimer waited;
    qint64 waitedMs = 0;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (anyWaiting())
            return;
        if (roundsDone > 0)
            waitedMs += waited.elapsed();
        if (roundsDone == rounds) {
            QCoreApplication::quit();
            return;
        }
        ++roundsDone;
        waited.start();
        for (chart::ChartWindow* w : windows)
            w->query();
    });
    sinceLast.start();
    beat.start();
    driver.start();
    QApplication::exec();
    service.stop();

    std::sort(lateness.begin(), lateness.end());
    std::printf("%d rounds of three chart queries, each request answered %d ms late: %.1f s of waiting\n",
                rounds, delayMs, static_cast<double>(waitedMs) / 1000.0);
    std::printf("turns of a 10 ms timer while a window waited: %zu\n", lateness.size());
    std::printf("lateness of a turn: median %.0f ms, 99th percentile %.0f ms, worst %.0f ms\n",
                percentile(lateness, 0.5), percentile(lateness, 0.99),
                lateness.empty() ? 0.0 : double(lateness.back()));
    if (!messages.entries.isEmpty()) {
        std::fprintf(stderr, "a window showed a message: %s\n",
                     qPrintable(messages.texts().join(QLatin1Char(','))));
        return 1;
    }
    return 0;
}
