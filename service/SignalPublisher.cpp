#include "service/SignalPublisher.h"

#include "protocol/TradingCalendar.h"
#include "protocol/VarietyCatalogue.h"
#include "service/HeartbeatEndpoint.h"
#include "service/Logging.h"
#include "service/MarketData.h"
#include "service/MarketReplies.h"
#include "service/ServiceClock.h"

#include <algorithm>

namespace orvandel::service {
namespace {

using protocol::VarietyCatalogue;

QString describe(const RecordedSignal& signal)
{
    return QStringLiteral("%1 %2 %3")
        .arg(signal.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
             VarietyCatalogue::instance().nameAt(signal.variety), signal.hint());
}

} // namespace

SignalPublisher::SignalPublisher(const MarketReplies& charts, SignalStore& store, HeartbeatEndpoint* endpoint,
                                 const ServiceClock& clock, Console console)
    : charts_(charts), store_(store), endpoint_(endpoint), clock_(clock), console_(std::move(console))
{
    recorder_ = std::thread([this] { recordJobs(); });
}

SignalPublisher::~SignalPublisher()
{
    stop();
    {
        std::lock_guard lock(jobsMutex_);
        recorderStopping_ = true;
    }
    jobsWake_.notify_all();
    recorder_.join();
}

void SignalPublisher::start(std::chrono::milliseconds demoInterval)
{
    if (thread_.joinable())
        return;
    {
        std::lock_guard lock(wakeMutex_);
        stopping_ = false;
    }
    setLiveFrom(clock_.now());
    thread_ = std::thread([this, demoInterval] { run(demoInterval); });
}

void SignalPublisher::setLiveFrom(const QDateTime& moment)
{
    Q_ASSERT(onWatch());
    watch_.pushedThrough = moment;
    watch_.upcoming.clear();
    watch_.upcomingVersion = -1;
}

bool SignalPublisher::onWatch() const
{
    const std::thread::id watcher = watcher_.load();
    return watcher == std::thread::id() || watcher == std::this_thread::get_id();
}

void SignalPublisher::stop()
{
    {
        std::lock_guard lock(wakeMutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

std::vector<RecordedSignal> SignalPublisher::deriveFifteenMinute(int variety, const QDate& tradingDate,
                                                                 const QDateTime& now, int firstSlot,
                                                                 int lastSlot)
{
    std::vector<RecordedSignal> out;
    const engine::ChartAnalysis analysis = engine::AnalyseChart(
        charts_.fifteenMinuteChart(variety, tradingDate, now), engine::ChartKind::FifteenMinute,
        SignalAnalysisSettings(), engine::ChartState{});
    for (int slot = std::max(firstSlot, 1); slot <= std::min(lastSlot, kSlotCount); ++slot) {
        const std::vector<RecordedSignal> of = SignalsOfSlot(analysis, variety, tradingDate, slot);
        out.insert(out.end(), of.begin(), of.end());
    }
    return out;
}

std::vector<RecordedSignal> SignalPublisher::deriveDaily(int variety, const QDate& tradingDate)
{
    // The 23-day reply as the day's end saw it: that day is its last slot.
    const QDateTime dayEnd = MarketData::slotEnd(tradingDate, kSlotCount);
    const engine::ChartAnalysis analysis =
        engine::AnalyseChart(charts_.twentyThreeDayChart(variety, dayEnd), engine::ChartKind::TwentyThreeDay,
                             SignalAnalysisSettings(), engine::ChartState{});
    if (analysis.slotLabels[kSlotCount - 1] != tradingDate.toString(QStringLiteral("MM-dd")))
        return {};
    return SignalsOfSlot(analysis, variety, tradingDate, kSlotCount);
}

bool SignalPublisher::isRecorded(const QDate& tradingDate, int begun, bool dayEnded)
{
    std::lock_guard lock(progressMutex_);
    const qint64 key = tradingDate.toJulianDay();
    auto known = progress_.find(key);
    if (known == progress_.end())
        known = progress_.insert(key, store_.progress(tradingDate));
    return known->slotCount >= begun && (known->daily || !dayEnded);
}

std::vector<RecordedSignal> SignalPublisher::ensureRecorded(const QDate& tradingDate, const QDateTime& now,
                                                            bool* ok)
{
    if (ok)
        *ok = true;
    if (!MarketData::hasData(tradingDate, now))
        return {};
    if (isRecorded(tradingDate, MarketData::begunSlotCount(tradingDate, now),
                   MarketData::tradedSlotCount(tradingDate, now) == kSlotCount))
        return {};

    std::future<Recorded> done;
    {
        std::lock_guard lock(jobsMutex_);
        if (recorderStopping_) {
            if (ok)
                *ok = false;
            return {};
        }
        jobs_.push_back(RecordingJob{tradingDate, now, {}});
        done = jobs_.back().done.get_future();
    }
    jobsWake_.notify_one();
    Recorded recorded = done.get();
    if (ok)
        *ok = recorded.ok;
    return std::move(recorded.added);
}

std::size_t SignalPublisher::pendingRecordings() const
{
    std::lock_guard lock(jobsMutex_);
    return jobs_.size() + (recording_ ? 1 : 0);
}

void SignalPublisher::recordJobs()
{
    std::unique_lock lock(jobsMutex_);
    for (;;) {
        jobsWake_.wait(lock, [this] { return recorderStopping_ || !jobs_.empty(); });
        if (recorderStopping_)
            break;
        RecordingJob job = std::move(jobs_.front());
        jobs_.pop_front();
        recording_ = true;
        lock.unlock();
        job.done.set_value(record(job.tradingDate, job.now));
        lock.lock();
        recording_ = false;
    }
    // Nobody records these any more; their callers hear so.
    for (RecordingJob& job : jobs_)
        job.done.set_value(Recorded{{}, false});
    jobs_.clear();
}

SignalPublisher::Recorded SignalPublisher::record(const QDate& tradingDate, const QDateTime& now)
{
    // A slot is recorded from its start: its signals are read from the chart as it will show the
    // slot once it has ended (the engine decides a slot from that slot and the ones before it), and
    // each is answered and pushed only once the clock passes its moment.
    const int begun = MarketData::begunSlotCount(tradingDate, now);
    const bool dayEnded = MarketData::tradedSlotCount(tradingDate, now) == kSlotCount;
    // Several callers may have asked for the same date; the first job has recorded it.
    if (isRecorded(tradingDate, begun, dayEnded))
        return {};
    SignalStore::Progress done;
    {
        std::lock_guard lock(progressMutex_);
        done = progress_.value(tradingDate.toJulianDay());
    }

    std::vector<RecordedSignal> added;
    const int varieties = VarietyCatalogue::instance().size();
    for (int v = 0; v < varieties; ++v) {
        if (done.slotCount < begun) {
            const std::vector<RecordedSignal> of = deriveFifteenMinute(
                v, tradingDate, MarketData::slotEnd(tradingDate, begun), done.slotCount + 1, begun);
            added.insert(added.end(), of.begin(), of.end());
        }
        if (dayEnded && !done.daily) {
            const std::vector<RecordedSignal> of = deriveDaily(v, tradingDate);
            added.insert(added.end(), of.begin(), of.end());
        }
    }
    std::stable_sort(added.begin(), added.end(),
                     [](const RecordedSignal& a, const RecordedSignal& b) { return a.time < b.time; });
    const SignalStore::Progress reached{std::max(done.slotCount, begun), done.daily || dayEnded};
    if (!store_.record(tradingDate, added, reached)) {
        qCWarning(lcSignals).noquote() << "cannot record the signals of" << tradingDate.toString(Qt::ISODate);
        if (console_)
            console_(QStringLiteral("warning: cannot record the signals of %1")
                         .arg(tradingDate.toString(QStringLiteral("yyyy-MM-dd"))));
        return {{}, false};
    }
    std::lock_guard lock(progressMutex_);
    progress_.insert(tradingDate.toJulianDay(), reached);
    return {std::move(added), true};
}

void SignalPublisher::ensureRecent(const QDateTime& now)
{
    QList<QDate> days;
    QDate date = MarketData::currentTradingDate(now);
    for (int i = 0; i < kRecentDays; ++i) {
        days.prepend(date);
        date = MarketData::previousTradingDate(date);
    }
    for (const QDate& day : days)
        ensureRecorded(day, now);
}

std::vector<RecordedSignal> SignalPublisher::step(const QDateTime& now)
{
    // Recorded a little ahead, so that a slot's signals are in the store when the clock reaches
    // the first of them, however long the recording takes.
    const QDateTime ahead = now.addSecs(kRecordAheadSeconds);
    const QDate date = MarketData::currentTradingDate(ahead);
    const QDate previous = MarketData::previousTradingDate(date);
    // The day before first: its last slot and its daily signals may have been left when the
    // clock passed into the next trading date between two steps.
    ensureRecorded(previous, ahead);
    ensureRecorded(date, ahead);
    Q_ASSERT(onWatch());

    // What the store holds rather than what this step recorded: a request for today's records
    // may have recorded a slot a moment before this step, and its signals still go out.
    const qint64 version = store_.version();
    if (version != watch_.upcomingVersion || date != watch_.upcomingDate) {
        watch_.upcomingVersion = version;
        watch_.upcomingDate = date;
        watch_.upcoming.clear();
        for (const QDate& day : {previous, date}) {
            for (const RecordedSignal& signal : store_.ofDate(day)) {
                if (signal.level == SignalLevel::FifteenMinute && signal.time > watch_.pushedThrough)
                    watch_.upcoming.push_back(signal);
            }
        }
        std::stable_sort(watch_.upcoming.begin(), watch_.upcoming.end(),
                         [](const RecordedSignal& a, const RecordedSignal& b) { return a.time < b.time; });
    }
    const auto formed = std::find_if(watch_.upcoming.begin(), watch_.upcoming.end(),
                                     [&](const RecordedSignal& signal) { return signal.time > now; });
    std::vector<RecordedSignal> live(watch_.upcoming.begin(), formed);
    watch_.upcoming.erase(watch_.upcoming.begin(), formed);
    if (live.empty())
        return live;
    watch_.pushedThrough = live.back().time;
    const int clients = push(live);
    if (console_)
        console_(QStringLiteral("signals: %1 formed by %2 pushed to %3 client(s)")
                     .arg(live.size())
                     .arg(live.back().time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                     .arg(clients));
    return live;
}

int SignalPublisher::push(const std::vector<RecordedSignal>& batch)
{
    if (!endpoint_)
        return 0;
    std::vector<QByteArray> datagrams;
    datagrams.reserve(batch.size());
    for (const RecordedSignal& signal : batch)
        datagrams.push_back(SignalDatagram(signal));
    const HeartbeatEndpoint::Sent sent = endpoint_->sendToAll(datagrams);
    pushed_ += sent.datagrams;
    qCInfo(lcSignals) << "pushed" << batch.size() << "signal(s) to" << sent.clients
                      << "client(s):" << sent.datagrams << "datagram(s)";
    return sent.clients;
}

std::optional<RecordedSignal> SignalPublisher::nextDemoSignal()
{
    Q_ASSERT(onWatch());
    if (watch_.demoNext >= watch_.demoDay.size()) {
        watch_.demoDay = demoSignals(clock_.now());
        watch_.demoNext = 0;
        if (watch_.demoDay.empty())
            return std::nullopt;
    }
    return watch_.demoDay[watch_.demoNext++];
}

// A client that views a pushed signal opens the chart on the trading date its time of day gives
// today, so the replay prefers the recorded signals for which that is their own date: the ended
// slots of the current trading date, and today's day slots. Only when there are none (before the
// first slot of a day has ended) does it fall back to the latest trading day recorded to its end.
std::vector<RecordedSignal> SignalPublisher::demoSignals(const QDateTime& now)
{
    std::vector<RecordedSignal> landing;
    QList<QDate> dates{now.date()};
    if (const QDate current = MarketData::currentTradingDate(now); current != now.date())
        dates.prepend(current);
    for (const QDate& date : dates) {
        for (const RecordedSignal& signal : store_.ofDate(date, std::nullopt, now)) {
            // Only slots that have ended: the chart shows a slot's marks from its end.
            if (signal.level == SignalLevel::FifteenMinute &&
                MarketData::slotEnd(signal.tradingDate, signal.slot) <= now &&
                protocol::TradingDateOf(now.date(), signal.time.time()) == signal.tradingDate)
                landing.push_back(signal);
        }
    }
    if (!landing.empty())
        return landing;
    std::vector<RecordedSignal> latest;
    if (const auto day = store_.latestCompleteDate()) {
        for (const RecordedSignal& signal : store_.ofDate(*day, std::nullopt, now)) {
            if (signal.level == SignalLevel::FifteenMinute)
                latest.push_back(signal);
        }
    }
    return latest;
}

void SignalPublisher::run(std::chrono::milliseconds demoInterval)
{
    // The watch is this thread's until it ends; then the owner's again.
    watcher_ = std::this_thread::get_id();
    struct Release
    {
        std::atomic<std::thread::id>& watcher;
        ~Release() { watcher = std::thread::id(); }
    } release{watcher_};

    auto stopped = [this] {
        std::lock_guard lock(wakeMutex_);
        return stopping_;
    };
    // The recent days first, oldest first, so that the latest records can be listed.
    QDate date = MarketData::currentTradingDate(clock_.now());
    QList<QDate> days;
    for (int i = 0; i < kRecentDays; ++i) {
        days.prepend(date);
        date = MarketData::previousTradingDate(date);
    }
    for (const QDate& day : days) {
        if (stopped())
            return;
        ensureRecorded(day, clock_.now());
    }

    using Steady = std::chrono::steady_clock;
    auto nextDemo = Steady::now() + demoInterval;
    std::unique_lock lock(wakeMutex_);
    while (!stopping_) {
        lock.unlock();
        step(clock_.now());
        if (demoInterval.count() > 0 && Steady::now() >= nextDemo) {
            nextDemo = Steady::now() + demoInterval;
            if (const auto signal = nextDemoSignal()) {
                const int clients = push({*signal});
                if (console_)
                    console_(QStringLiteral("demo signal: %1 to %2 client(s)")
                                 .arg(describe(*signal))
                                 .arg(clients));
            }
        }
        lock.lock();
        wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stopping_; });
    }
}

} // namespace orvandel::service
