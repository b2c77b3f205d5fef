#pragma once

#include "service/Signals.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

struct sqlite3;

namespace orvandel::service {

// The recorded signals, in the service's SQLite database beside the accounts. A signal is
// recorded once: recording the same (trading date, variety, level, slot, kind, direction) again
// changes nothing, so a restart that derives a day anew adds no duplicates. Each trading date
// also keeps how far it has been recorded. A slot's signals are recorded from its start, before
// each has formed, so the reads that answer clients take a moment and leave out those formed later.
//
// Recording goes through one connection; reads each take a connection of their own from a small
// pool, so that (the database being in WAL mode) no read waits for a recording under way.
class SignalStore
{
public:
    // How much of a trading date is recorded: its first `slotCount` fifteen-minute slots, and its
    // daily-level signals once `daily` is set.
    struct Progress
    {
        int slotCount = 0;
        bool daily = false;
        bool operator==(const Progress&) const = default;
    };

    SignalStore() = default;
    ~SignalStore();
    SignalStore(const SignalStore&) = delete;
    SignalStore& operator=(const SignalStore&) = delete;

    // Opens the database that the account store has created (it sets the file's mode and WAL).
    bool open(const QString& path, QString* error);
    void close();

    Progress progress(const QDate& tradingDate);
    // Records the signals and the date's new progress in one transaction.
    bool record(const QDate& tradingDate, const std::vector<RecordedSignal>& batch, Progress progress);

    // The date's signals of one kind (every kind when `kind` is empty), oldest first; with
    // `through`, only those formed by then.
    std::vector<RecordedSignal> ofDate(const QDate& tradingDate,
                                       std::optional<SignalKind> kind = std::nullopt,
                                       const QDateTime& through = {});
    // The `count` most recent signals of a kind formed by `through`, newest first.
    std::vector<RecordedSignal> latest(SignalKind kind, int count, const QDateTime& through);
    // The time of the latest signal formed by `through`, of any date: the signals formed by
    // `through` are the same as long as it and the store's version stay the same.
    QDateTime latestFormed(const QDateTime& through);
    // The latest trading date recorded to its last slot.
    std::optional<QDate> latestCompleteDate();
    int count();
    // Goes up with every change of the recorded signals or progress.
    qint64 version() const { return version_.load(); }

private:
    // A read connection lent for one read, given back to the pool when it goes.
    class Reader
    {
    public:
        explicit Reader(SignalStore& store);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        sqlite3* db() const { return db_; }

    private:
        SignalStore& store_;
        sqlite3* db_;
    };

    static sqlite3* openConnection(const QString& path, QString* error);

    std::mutex writerMutex_;
    sqlite3* writer_ = nullptr;
    std::mutex readersMutex_;
    QString path_; // empty while closed
    std::vector<sqlite3*> idleReaders_;
    std::atomic<qint64> version_{0};
};

} // namespace orvandel::service
