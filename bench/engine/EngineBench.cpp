// One chart through the engine: the computation alone (reply already parsed), and the whole
// way from reply text to the two painted images.

#include "engine/drawing/ChartEngine.h"
#include "engine/drawing/Painter.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

using namespace orvandel::engine;

// Resolves `name` inside the ORVANDEL_ENGINE_FIXTURES directory and aborts through qFatal when the
// file cannot be opened, so no benchmark runs on missing input.
QByteArray ReadFixture(const char* name)
{
    QFile file(QStringLiteral(ORVANDEL_ENGINE_FIXTURES "/%1").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read fixture %s", name);
    return file.readAll();
}

void Compute(benchmark::State& state, const char* fixture, ChartKind kind)
{
    // The reply is parsed once, outside the timed loop, so only RunChart is measured; text that is
    // no JSON object gives an empty QJsonObject rather than an error.
    const QJsonObject reply = QJsonDocument::fromJson(ReadFixture(fixture)).object();
    const AnalysisSettings settings;
    for (auto _ : state) {
        ChartResult result = RunChart(reply, kind, settings);
        // Keeps the result observable so the compiler cannot drop the RunChart call as dead code.
        benchmark::DoNotOptimize(result);
    }
}

// The analysis alone: every number and mark decision, nothing drawn.
void Analyse(benchmark::State& state, const char* fixture, ChartKind kind)
{
    const QJsonObject reply = QJsonDocument::fromJson(ReadFixture(fixture)).object();
    const AnalysisSettings settings;
    for (auto _ : state) {
        // A default ChartState is built on every turn, so no chart state carries over from one
        // iteration to the next.
        ChartAnalysis analysis = AnalyseChart(reply, kind, settings, ChartState{});
        benchmark::DoNotOptimize(analysis);
    }
}

// From reply text to both images, painted at a device pixel ratio (2: a high-density screen).
void ParseComputePaint(benchmark::State& state, const char* fixture, ChartKind kind, qreal ratio)
{
    const QByteArray text = ReadFixture(fixture);
    const AnalysisSettings settings;
    for (auto _ : state) {
        // Unlike Compute, parsing happens inside the loop, so its cost is part of each figure.
        const QJsonObject reply = QJsonDocument::fromJson(text).object();
        const ChartResult result = RunChart(reply, kind, settings);
        // The ratio sets the device pixel ratio of both images, so ratio 2 paints at twice the
        // pixel density of ratio 1.
        ChartImages images = PaintChart(result.displayList, ratio);
        benchmark::DoNotOptimize(images);
    }
}

// Each benchmark runs five times, and only the aggregates (mean, median, standard deviation) are
// printed, not the single runs.
BENCHMARK_CAPTURE(Compute, fifteen_minute, "sample_15min.json", ChartKind::FifteenMinute)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(Compute, twenty_three_day, "sample_23day.json", ChartKind::TwentyThreeDay)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(Analyse, fifteen_minute, "sample_15min.json", ChartKind::FifteenMinute)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(Analyse, twenty_three_day, "sample_23day.json", ChartKind::TwentyThreeDay)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(ParseComputePaint, fifteen_minute, "sample_15min.json", ChartKind::FifteenMinute, 1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ParseComputePaint, twenty_three_day, "sample_23day.json", ChartKind::TwentyThreeDay, 1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ParseComputePaint, fifteen_minute_ratio_2, "sample_15min.json", ChartKind::FifteenMinute, 2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ParseComputePaint, twenty_three_day_ratio_2, "sample_23day.json", ChartKind::TwentyThreeDay,
                  2)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the benchmark run without a display, but a platform the caller
    // has already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The GUI application must exist before any benchmark paints, so it is created before the
    // benchmarks start.
    QGuiApplication app(argc, argv); // fonts for the painted texts
    benchmark::Initialize(&argc, argv);
    // Runs only the benchmarks that --benchmark_filter selects, or all of them when no filter is
    // given.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
