// Signal records under load, in the service's own process (the request handler called
// directly, so the figures are the handler's and the store's, without HTTP):
// - BM_RecordedDateWhileOldDatesRecord: request 9 for a recorded date, one after the other,
//   while another client asks for old dates one after the other, each recorded on demand;
// - BM_MixedLoad: 16 threads on requests 9 to 13 for recent and old dates, two of them signing
//   up new accounts; the counters give the latency of the requests for recent (recorded) dates.
// The counters are in milliseconds; `recorded` counts the old dates recorded meanwhile.
#include "protocol/Requests.h"
#include "service/AccountStore.h"
#include "service/MarketData.h"
#include "service/RequestHandler.h"
#include "service/ServiceClock.h"
#include "service/SignalPublisher.h"
#include "service/SignalStore.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace orvandel;
using namespace orvandel::service;
using protocol::RequestCode;

namespace {

using Steady = std::chrono::steady_clock;

const QString kPhone = QStringLiteral("13912345678");
const QString kSn = QStringLiteral("b3nch5n0");
const QDateTime kNow(QDate(2026, 12, 10), QTime(14, 20));
// The recent trading days, recorded before the figures are taken; older ones record on demand.
constexpr int kRecentDays = 10;

// The service's pieces that answer requests 9 to 13, over a fresh database.
class Service
{
public:
    Service() : clock_(kNow, 0), handler_(accounts_, replies_, clock_, HandlerSettings{}, {})
    {
        const QString path = dir_.filePath(QStringLiteral("bench.sqlite"));
        QString error;
        if (!accounts_.open(path, &error) || !store_.open(path, &error))
            qFatal("bench: %s", qPrintable(error));
        accounts_.ensure(kPhone, "demo123");
        accounts_.login(kPhone, "demo123", kSn);
        publisher_ =
            std::make_unique<SignalPublisher>(replies_, store_, nullptr, clock_, SignalPublisher::Console{});
        handler_.setSignals(&store_, publisher_.get());
        publisher_->ensureRecent(kNow);
    }

    // Zt of the reply; -1 when it is no JSON object.
    int ask(const protocol::RequestEnvelope& envelope)
    {
        const QJsonObject request = QJsonDocument::fromJson(envelope.serialize().toUtf8()).object();
        const QJsonObject reply = QJsonDocument::fromJson(handler_.handleRequest(request).body).object();
        return reply.value(QStringLiteral("zt")).toInt(-1);
    }

private:
    QTemporaryDir dir_;
    AccountStore accounts_;
    MarketData market_;
    MarketReplies replies_{market_};
    ServiceClock clock_;
    RequestHandler handler_;
    SignalStore store_;
    std::unique_ptr<SignalPublisher> publisher_;
};

QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Trading dates before the recent ones, newest first.
std::vector<QDate> oldDates(int count)
{
    std::vector<QDate> dates;
    QDate date = MarketData::currentTradingDate(kNow);
    for (int i = 0; i < kRecentDays; ++i)
        date = MarketData::previousTradingDate(date);
    while (static_cast<int>(dates.size()) < count) {
        dates.push_back(date);
        date = MarketData::previousTradingDate(date);
    }
    return dates;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1,
                           static_cast<size_t>(p / 100 * static_cast<double>(values.size())))];
}

void report(benchmark::State& state, const std::vector<double>& latencies, int recorded)
{
    state.counters["p50_ms"] = percentile(latencies, 50);
    state.counters["p99_ms"] = percentile(latencies, 99);
    state.counters["max_ms"] = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    state.counters["recorded"] = recorded;
}

double millisecondsSince(Steady::time_point start)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

void BM_RecordedDateWhileOldDatesRecord(benchmark::State& state)
{
    Service service;
    const auto recent =
        protocol::SignalRecordsRequest(RequestCode::LongShortSignals, kPhone, dateText(kNow.date()), kSn);
    if (service.ask(recent) != 0)
        state.SkipWithError("request 9 for the recorded date failed");

    std::atomic<bool> stop{false};
    std::atomic<int> recorded{0};
    std::thread oldDatesClient([&] {
        for (const QDate& date : oldDates(200)) {
            if (stop)
                break;
            if (service.ask(protocol::SignalRecordsRequest(RequestCode::LongShortSignals, kPhone,
                                                           dateText(date), kSn)) == 0)
                ++recorded;
        }
    });

    std::vector<double> latencies;
    for (auto _ : state) {
        const auto start = Steady::now();
        const int zt = service.ask(recent);
        latencies.push_back(millisecondsSince(start));
        if (zt != 0)
            state.SkipWithError("request 9 for the recorded date failed");
        // The statistics window's pace rather than a tight loop: about 500 requests a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    oldDatesClient.join();
    report(state, latencies, recorded);
}
BENCHMARK(BM_RecordedDateWhileOldDatesRecord)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3000);

void BM_MixedLoad(benchmark::State& state)
{
    constexpr int kThreads = 16;
    constexpr int kSigningUp = 2;
    const std::chrono::seconds runFor(10);
    Service service;
    std::vector<QDate> recentDates;
    for (QDate date = kNow.date(); static_cast<int>(recentDates.size()) < kRecentDays;
         date = MarketData::previousTradingDate(date))
        recentDates.push_back(date);
    const std::vector<QDate> old = oldDates(400);

    for (auto _ : state) {
        std::mutex latenciesMutex;
        std::vector<double> latencies;
        std::atomic<int> recorded{0};
        std::atomic<int> nextOld{0};
        std::atomic<int> nextPhone{0};
        const auto end = Steady::now() + runFor;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                std::mt19937 random(static_cast<unsigned>(t));
                std::vector<double> mine;
                while (Steady::now() < end) {
                    if (t < kSigningUp) {
                        const QString phone =
                            QStringLiteral("137%1").arg(nextPhone++, 8, 10, QLatin1Char('0'));
                        service.ask(protocol::SignUpRequest(phone, QStringLiteral("pass123"), kSn));
                        continue;
                    }
                    const auto code = static_cast<RequestCode>(
                        static_cast<int>(RequestCode::LongShortSignals) + static_cast<int>(random() % 5));
                    // One request in four goes to a date that is not recorded yet.
                    if (random() % 4 == 0) {
                        const int i = nextOld++;
                        if (i < static_cast<int>(old.size()) &&
                            service.ask(protocol::SignalRecordsRequest(code, kPhone, dateText(old[size_t(i)]),
                                                                       kSn)) == 0)
                            ++recorded;
                        continue;
                    }
                    const QDate date = recentDates[random() % recentDates.size()];
                    const auto start = Steady::now();
                    service.ask(protocol::SignalRecordsRequest(code, kPhone, dateText(date), kSn));
                    mine.push_back(millisecondsSince(start));
                }
                std::lock_guard lock(latenciesMutex);
                latencies.insert(latencies.end(), mine.begin(), mine.end());
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        report(state, latencies, recorded);
        state.counters["answered"] = static_cast<double>(latencies.size());
    }
}
BENCHMARK(BM_MixedLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
