#pragma once

#include "service/SignalStore.h"
#include "service/Signals.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orvandel::service {

class HeartbeatEndpoint;
class MarketReplies;
class ServiceClock;

// Derives, records and pushes the signals. A slot's signals are read from the engine's analysis
// of the very reply the service sends for the fifteen-minute chart, so a chart and the records
// agree; a day's daily-level signals from the analysis of the 23-day reply as of the day's end.
//
// Dates are recorded on a thread of their own, one after the other: a caller that needs a date
// recorded waits for that date alone, and one whose date is recorded already waits for nothing.
//
// A thread watches the service clock: just before each slot begins it records the slot's signals
// of all varieties, each with the moment inside the slot at which it forms, and as the clock
// passes each moment it pushes that signal to every client with a live heartbeat. Dates before the start are
// recorded without pushing: the last trading days at start, any other date when it is asked for.
// With a demo interval it also replays recorded fifteen-minute signals, one per interval and in
// time order, at any hour: those whose chart a client opens on their own trading date when it
// views them now, or else those of the latest trading day recorded to its end.
//
// Threads: the owner (DataService) makes, starts, stops and destroys the publisher. The recorder
// thread alone records; others hand it dates by message (a job and its future). The watch's own
// state belongs to the thread that runs the watch: the watching thread while it runs, else the
// caller of step() (a test); setLiveFrom() hands it over before the watching thread starts.
// What the threads share is guarded: the progress by its mutex, the jobs by theirs.
class SignalPublisher
{
public:
    using Console = std::function<void(const QString&)>;
    // Trading days recorded at start (the current one included), so that the latest records
    // can be listed right away.
    static constexpr int kRecentDays = 10;
    // How long before a slot begins the watch records its signals.
    static constexpr int kRecordAheadSeconds = 60;

    SignalPublisher(const MarketReplies& charts, SignalStore& store, HeartbeatEndpoint* endpoint,
                    const ServiceClock& clock, Console console);
    ~SignalPublisher();
    SignalPublisher(const SignalPublisher&) = delete;
    SignalPublisher& operator=(const SignalPublisher&) = delete;

    // Starts the watching thread; `demoInterval` > 0 turns the replay on.
    void start(std::chrono::milliseconds demoInterval = std::chrono::milliseconds(0));
    void stop();

    // Records the slots of the date that have begun at `now` (and its daily signals once it has
    // ended) that are not recorded yet; returns the signals it added, whether formed by `now` or
    // later in the slot under way. Safe from any thread.
    std::vector<RecordedSignal> ensureRecorded(const QDate& tradingDate, const QDateTime& now,
                                               bool* ok = nullptr);
    // Dates waiting to be recorded, or being recorded, at this moment.
    std::size_t pendingRecordings() const;
    // Records the recent trading days up to `now`.
    void ensureRecent(const QDateTime& now);
    // One step of the watch: records the slots that begin within kRecordAheadSeconds of `now`,
    // and pushes the recorded fifteen-minute signals formed since the last push (and after the
    // start). Returns the signals pushed. Only on the thread that runs the watch.
    std::vector<RecordedSignal> step(const QDateTime& now);
    // Sets the moment after which formed signals count as live (pushed); the start sets it to now.
    // Not while the watching thread runs.
    void setLiveFrom(const QDateTime& moment);

    // The signals of one variety's slots `firstSlot`..`lastSlot` of a date, straight from the
    // analysis of the chart as it reads at `now` (slots that end later show none).
    std::vector<RecordedSignal> deriveFifteenMinute(int variety, const QDate& tradingDate,
                                                    const QDateTime& now, int firstSlot, int lastSlot);
    // The daily-level signals of a date, from the 23-day reply as of the date's end.
    std::vector<RecordedSignal> deriveDaily(int variety, const QDate& tradingDate);

    // The next signal of the demo replay, or nothing when no day is recorded. Only on the thread
    // that runs the watch.
    std::optional<RecordedSignal> nextDemoSignal();
    // What the replay goes through at `now`, in time order: signals formed by then.
    std::vector<RecordedSignal> demoSignals(const QDateTime& now);

    int pushedDatagrams() const { return pushed_; }

private:
    struct Recorded
    {
        std::vector<RecordedSignal> added;
        bool ok = true;
    };
    struct RecordingJob
    {
        QDate tradingDate;
        QDateTime now;
        std::promise<Recorded> done;
    };

    // The watch's own state, touched only by the thread that runs the watch.
    struct Watch
    {
        QDateTime pushedThrough; // signals up to this time have been pushed, or were before the start
        // The recorded fifteen-minute signals not pushed yet, in time order, as the store read at
        // `upcomingVersion` for the trading date `upcomingDate` and the one before.
        std::vector<RecordedSignal> upcoming;
        qint64 upcomingVersion = -1;
        QDate upcomingDate;
        std::vector<RecordedSignal> demoDay;
        std::size_t demoNext = 0;
    };

    void run(std::chrono::milliseconds demoInterval);
    // Whether the caller may touch the watch: no watching thread runs, or the caller is it.
    bool onWatch() const;
    int push(const std::vector<RecordedSignal>& batch);
    // Whether the date is recorded as far as `begun` slots (and its daily signals when `dayEnded`).
    bool isRecorded(const QDate& tradingDate, int begun, bool dayEnded);
    void recordJobs();
    Recorded record(const QDate& tradingDate, const QDateTime& now);

    const MarketReplies& charts_;
    SignalStore& store_;
    HeartbeatEndpoint* endpoint_;
    const ServiceClock& clock_;
    Console console_;

    std::mutex progressMutex_;
    QHash<qint64, SignalStore::Progress> progress_; // by Julian day; only the recorder moves it on

    mutable std::mutex jobsMutex_; // guards jobs_, recording_ and recorderStopping_
    std::condition_variable jobsWake_;
    std::deque<RecordingJob> jobs_;
    bool recording_ = false; // the recorder is on a job taken from jobs_
    bool recorderStopping_ = false;
    std::thread recorder_;

    Watch watch_;
    std::atomic<std::thread::id> watcher_{}; // the watching thread while it runs
    std::atomic<int> pushed_{0};

    std::mutex wakeMutex_;
    std::condition_variable wake_;
    bool stopping_ = false; // guarded by wakeMutex_
    std::thread thread_;    // only the owner starts and joins it
};

} // namespace orvandel::service
