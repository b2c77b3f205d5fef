// A full query of one chart window against the stand-in service on loopback: both requests,
// the tables, both charts and the summary, driven offscreen. The engine's share (parsing,
// computing and painting both replies) and the network's share (posting both envelopes and
// reading the replies) are measured apart on the same replies.
#include "chart/ChartWindow.h"
#include "engine/Painter.h"
#include "engine/ChartEngine.h"
#include "platform/Clock.h"
#include "testing/FakeClock.h"
#include "platform/widgets/MessageBoxes.h"
#include "testing/MessageRecorder.h"
#include "protocol/DataReply.h"
#include "protocol/RequestEnvelope.h"
#include "protocol/ServiceClient.h"
#include "protocol/TextEncoders.h"
#include "service/DataService.h"
#include "session/SessionState.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace orvandel;

namespace {

const QDateTime kNow(QDate(2026, 12, 10), QTime(16, 0));

struct Environment {
    QTemporaryDir dir;
    std::unique_ptr<service::DataService> service;
    std::unique_ptr<test::FakeClock> clock;
    std::unique_ptr<test::MessageRecorder> boxes;
};

Environment& environment()
{
    static Environment env = [] {
        Environment e;
        const service::ParsedOptions parsed = service::ParseServiceOptions(
            {QStringLiteral("--http-port"), QStringLiteral("0"), QStringLiteral("--udp-port"), QStringLiteral("0"),
             QStringLiteral("--picture-port"), QStringLiteral("0"), QStringLiteral("--db"),
             e.dir.filePath(QStringLiteral("bench.sqlite")), QStringLiteral("--now"),
             kNow.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        e.service = std::make_unique<service::DataService>(parsed.options, [](const QString&) {});
        QString error;
        if (!e.service->start(&error))
            qFatal("service did not start: %s", qPrintable(error));
        qputenv("ORVANDEL_SERVICE_HOST", "127.0.0.1");
        qputenv("ORVANDEL_SERVICE_PORT", QByteArray::number(e.service->httpPort()));
        e.clock = std::make_unique<test::FakeClock>(kNow);
        e.boxes = std::make_unique<test::MessageRecorder>();

        protocol::RequestEnvelope login(1, QString::fromLatin1(service::kDemoAccount));
        login.set(QStringLiteral("psw"), protocol::Base64Encode(QString::fromLatin1(service::kDemoPassword)));
        login.set(QStringLiteral("ver"), QStringLiteral("1.8.1")).setDeviceId();
        protocol::PostEnvelope(login);
        session::SessionState.account = QString::fromLatin1(service::kDemoAccount);
        return e;
    }();
    return env;
}

protocol::RequestEnvelope chartEnvelope(int code)
{
    protocol::RequestEnvelope envelope(code, session::SessionState.account);
    envelope.set(QStringLiteral("tname"), QStringLiteral("qh_chunjian"));
    if (code == 4)
        envelope.set(QStringLiteral("date"), kNow.date().toString(QStringLiteral("yyyy-MM-dd")));
    envelope.set(QStringLiteral("mtime"), kNow.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))).setDeviceId();
    return envelope;
}

void BM_FullQuery(benchmark::State& state)
{
    environment();
    chart::ChartWindow window;
    window.VarietyName = QStringLiteral("纯碱");
    window.VarietyCode = QStringLiteral("qh_chunjian");
    for (auto _ : state) {
        window.btn_qryClick();
        window.tmr_btn_jgTimer(); // keep the button usable; the cool-down is not part of the work
    }
    if (!environment().boxes->entries.isEmpty())
        state.SkipWithError("the query reported a message");
}

void BM_NetworkShare(benchmark::State& state)
{
    environment();
    const protocol::RequestEnvelope day = chartEnvelope(6);
    const protocol::RequestEnvelope fifteen = chartEnvelope(4);
    for (auto _ : state) {
        benchmark::DoNotOptimize(protocol::PostEnvelope(day));
        benchmark::DoNotOptimize(protocol::PostEnvelope(fifteen));
    }
}

void BM_EngineShare(benchmark::State& state)
{
    environment();
    QJsonObject day, fifteen;
    protocol::ParseReplyObject(protocol::PostEnvelope(chartEnvelope(6)), &day);
    protocol::ParseReplyObject(protocol::PostEnvelope(chartEnvelope(4)), &fifteen);
    const engine::AnalysisSettings settings;
    for (auto _ : state) {
        for (const auto& [reply, kind] : {std::pair{day, 2}, std::pair{fifteen, 1}}) {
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    environment().service->stop();
    return 0;
}
