// A full query of one chart window against the stand-in service on loopback: both requests,
// the tables, both charts and the summary, driven offscreen. The engine's share (parsing,
// computing and painting both replies) and the network's share (posting both envelopes and
// reading the replies) are measured apart on the same replies.
#include "chart/ChartWindow.h"
#include "engine/drawing/ChartEngine.h"
#include "engine/drawing/Painter.h"
#include "platform/widgets/Fonts.h"
#include "protocol/Reply.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/http/HttpTransport.h"
#include "service/DataService.h"
#include "session/Session.h"
#include "settings/AlertSettings.h"
#include "testing/FakeClock.h"
#include "testing/MessageRecorder.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvandel;

namespace {

const QDateTime kNow(QDate(2026, 12, 10), QTime(16, 0));
const QString kVarietyCode = QStringLiteral("qh_chunjian");

// Built once for all benchmarks; the session keeps references to the transport and the
// settings, so every part lives on the heap and stays where it is.
struct Environment
{
    QTemporaryDir dir;
    std::unique_ptr<service::DataService> service;
    std::unique_ptr<test::FakeClock> clock;
    std::unique_ptr<test::MessageRecorder> boxes;
    std::unique_ptr<protocol::HttpTransport> transport;
    std::unique_ptr<settings::AlertSettings> alerts;
    std::unique_ptr<session::Session> session;
};

Environment& environment()
{
    static const std::unique_ptr<Environment> env = [] {
        auto e = std::make_unique<Environment>();
        const service::ParsedOptions parsed = service::ParseServiceOptions(
            {QStringLiteral("--http-port"), QStringLiteral("0"), QStringLiteral("--udp-port"),
             QStringLiteral("0"), QStringLiteral("--picture-port"), QStringLiteral("0"),
             QStringLiteral("--db"), e->dir.filePath(QStringLiteral("bench.sqlite")), QStringLiteral("--now"),
             kNow.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        e->service = std::make_unique<service::DataService>(parsed.options, [](const QString&) {});
        QString error;
        if (!e->service->start(&error))
            qFatal("service did not start: %s", qPrintable(error));
        qputenv("ORVANDEL_SERVICE_HOST", "127.0.0.1");
        qputenv("ORVANDEL_SERVICE_PORT", QByteArray::number(e->service->httpPort()));
        e->clock = std::make_unique<test::FakeClock>(kNow);
        e->boxes = std::make_unique<test::MessageRecorder>();

        e->transport = std::make_unique<protocol::HttpTransport>();
        e->alerts = std::make_unique<settings::AlertSettings>();
        e->session = std::make_unique<session::Session>(*e->transport, *e->alerts);
        const QString account = QString::fromLatin1(service::kDemoAccount);
        const protocol::Reply login = protocol::ClassifyReply(
            e->transport->post(protocol::LoginRequest(account, QString::fromLatin1(service::kDemoPassword),
                                                      QStringLiteral("1.8.1"), protocol::DeviceId())));
        if (!login.succeeded())
            qFatal("the demo account could not log in: %s", qPrintable(login.problem));
        e->session->setPhone(account);
        return e;
    }();
    return *env;
}

protocol::RequestEnvelope dayChartEnvelope()
{
    return protocol::TwentyThreeDayChartRequest(environment().session->account().phone, kVarietyCode, kNow,
                                                protocol::DeviceId());
}

protocol::RequestEnvelope fifteenMinuteEnvelope()
{
    return protocol::FifteenMinuteChartRequest(environment().session->account().phone, kVarietyCode,
                                               kNow.date(), kNow, protocol::DeviceId());
}

void BM_FullQuery(benchmark::State& state)
{
    Environment& env = environment();
    chart::ChartWindow window(*env.session);
    window.setVariety(QStringLiteral("纯碱"), kVarietyCode);
    // The query itself, not the button: the button rests for five seconds after every click,
    // and the cool-down is not part of the work. The query returns at once; the window is done
    // when both replies are shown and its busy cursor is gone.
    for (auto _ : state) {
        window.query();
        while (window.cursor().shape() == Qt::BusyCursor)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (!env.boxes->entries.isEmpty())
        state.SkipWithError("the query reported a message");
}

void BM_NetworkShare(benchmark::State& state)
{
    protocol::HttpTransport& transport = *environment().transport;
    const protocol::RequestEnvelope day = dayChartEnvelope();
    const protocol::RequestEnvelope fifteen = fifteenMinuteEnvelope();
    for (auto _ : state) {
        benchmark::DoNotOptimize(transport.post(day));
        benchmark::DoNotOptimize(transport.post(fifteen));
    }
}

void BM_EngineShare(benchmark::State& state)
{
    protocol::HttpTransport& transport = *environment().transport;
    const protocol::Reply day = protocol::ClassifyReply(transport.post(dayChartEnvelope()));
    const protocol::Reply fifteen = protocol::ClassifyReply(transport.post(fifteenMinuteEnvelope()));
    if (!day.succeeded() || !fifteen.succeeded()) {
        state.SkipWithError("the service did not answer both chart requests");
        return;
    }
    const engine::AnalysisSettings settings;
    for (auto _ : state) {
        for (const auto& [reply, kind] : {std::pair{day.members, engine::ChartKind::TwentyThreeDay},
                                          std::pair{fifteen.members, engine::ChartKind::FifteenMinute}}) {
            const engine::ChartResult result = engine::RunChart(reply, kind, settings);
            const engine::ChartImages images = engine::PaintChart(result.displayList);
            benchmark::DoNotOptimize(images.chart.constBits());
        }
    }
}

} // namespace

BENCHMARK(BM_FullQuery)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_NetworkShare)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineShare)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    orvandel::platform::SubstituteWindowsFaces();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    environment().service->stop();
    return 0;
}
