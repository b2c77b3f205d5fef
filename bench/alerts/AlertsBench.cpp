// From a datagram leaving the service's socket to its pop-up shown: the channel's socket on
// loopback, the filter, the catalogue and the pop-up, offscreen. Each pop-up is closed again
// outside the timing, so the count stays low as in normal use.
#include "alerts/AlertPopup.h"
#include "alerts/SignalAlerts.h"
#include "features/SignalChannel.h"
#include "platform/widgets/Fonts.h"
#include "settings/AlertSettings.h"
#include "testing/TestEnvironment.h"
#include "testing/ToneRecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QUdpSocket>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace orvandel;

namespace {

void DatagramToPopUp(benchmark::State& state)
{
    test::ToneRecorder silence; // no sound from a benchmark
    settings::AlertSettings settings;
    features::SignalFeed feed(settings);
    alerts::SignalAlerts alerts(feed, {});
    features::SignalChannel channel;
    if (!channel.open(0)) {
        state.SkipWithError("no free UDP port");
        return;
    }
    const test::HeldPort noService(test::HeldPort::Kind::Udp);
    channel.setService(QStringLiteral("127.0.0.1"), noService.number());
    QObject::connect(&channel, &features::SignalChannel::datagramsArrived, &feed,
                     qOverload<const QList<QByteArray>&>(&features::SignalFeed::handle));
    QUdpSocket service;
    service.bind(QHostAddress::LocalHost, 0);
    const QByteArray datagram = R"({"pcode":"qh_boli","s":1,"dv":72,"time":"09:21"})";

    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        service.writeDatagram(datagram, QHostAddress::LocalHost, channel.localPort());
        while (alerts.popupCount() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents(); // the pop-up's first paint
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);

        alerts.popups().first()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(DatagramToPopUp)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A flood of a thousand valid datagrams arriving together: what the window is busy with.
void FloodOfAThousand(benchmark::State& state)
{
    test::ToneRecorder silence; // no sound from a benchmark
    settings::AlertSettings settings;
    features::SignalFeed feed(settings);
    alerts::SignalAlerts alerts(feed, {});
    QList<QByteArray> flood;
    for (int i = 0; i < 1000; ++i)
        flood.append(QStringLiteral(R"({"pcode":"qh_boli","s":1,"dv":72,"time":"%1"})").arg(i).toUtf8());
    for (auto _ : state) {
        feed.handle(flood);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(FloodOfAThousand)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    orvandel::platform::SubstituteWindowsFaces();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
