/*
 * Keeps the recorded signals, and how far each trading date has been recorded, in an SQLite file.
 * It uses one writer connection, guarded by writerMutex_, and a pool of idle reader connections,
 * guarded by readersMutex_. open() creates the writer and the tables, then publishes the path that
 * readers open from; close() closes every pooled connection and the writer and clears that path.
 * record() writes a date's batch and its progress in one transaction and then advances the
 * version; each query borrows a Reader for its own duration.
 */
#include "service/SignalStore.h"

#include "protocol/TradingCalendar.h"
#include "protocol/VarietyCatalogue.h"
#include "service/Sqlite.h"

#include <QFile>

#include <memory>

namespace orvandel::service {
namespace {

// Stored as text in these formats: both are zero-padded and run from year down to second, so text
// order is time order, which the ORDER BY, max() and `time <= ?` comparisons rely on.
const QString kDate = QStringLiteral("yyyy-MM-dd");
const QString kTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The order fixes readRow's column indices 0 to 7; the stored hint is not read back.
constexpr const char* kColumns = "trading_date, time, variety, slot, level, kind, direction, value";

// One row of kColumns; a row naming a variety the catalogue no longer holds is skipped.
std::optional<RecordedSignal> readRow(sqlite3_stmt* s)
{
    RecordedSignal signal;
    signal.tradingDate = QDate::fromString(sqlite::ColumnText(s, 0), kDate);
    signal.time = QDateTime::fromString(sqlite::ColumnText(s, 1), kTime);
    // A code the catalogue does not hold comes back as a negative index, which the check below
    // turns into a skipped row.
    signal.variety = protocol::VarietyCatalogue::instance().indexOfCode(sqlite::ColumnText(s, 2));
    signal.slot = sqlite3_column_int(s, 3);
    // These integers are the enum values record() bound through static_cast<int>.
    signal.level = static_cast<SignalLevel>(sqlite3_column_int(s, 4));
    signal.kind = static_cast<SignalKind>(sqlite3_column_int(s, 5));
    signal.direction = sqlite3_column_int(s, 6);
    signal.value = sqlite3_column_int(s, 7);
    if (signal.variety < 0 || !signal.tradingDate.isValid() || !signal.time.isValid())
        return std::nullopt;
    return signal;
}

std::vector<RecordedSignal> readAll(sqlite3_stmt* s)
{
    std::vector<RecordedSignal> out;
    // Ends at the first result other than SQLITE_ROW, so a step error yields the rows read so far,
    // not a failure.
    while (sqlite3_step(s) == SQLITE_ROW) {
        if (auto signal = readRow(s))
            out.push_back(*signal);
    }
    return out;
}

} // namespace

SignalStore::~SignalStore()
{
    close();
}

sqlite3* SignalStore::openConnection(const QString& path, QString* error)
{
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    // Each connection is used by one thread at a time: the writer under its mutex, a reader
    // while it is lent.
    const int rc =
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = QStringLiteral("cannot open %1 for the signals: %2")
                         .arg(path, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        // A failed open can still hand back a handle that needs closing; closing a null one does
        // nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // A statement waits up to 5000 ms for a lock held by another connection, such as the writer's
    // open transaction, before failing as busy.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

bool SignalStore::open(const QString& path, QString* error)
{
    std::lock_guard lock(writerMutex_);
    // A second open succeeds and keeps the first connection and path, whatever path it is given.
    if (writer_)
        return true;
    writer_ = openConnection(path, error);
    if (!writer_)
        return false;
    // The UNIQUE key lets INSERT OR IGNORE skip a signal that a later recording of the same slots
    // derives again; signal_days holds one progress row per date.
    const char* schema = "PRAGMA synchronous=FULL;"
                         "CREATE TABLE IF NOT EXISTS signals ("
                         " trading_date TEXT NOT NULL,"
                         " time TEXT NOT NULL,"
                         " variety TEXT NOT NULL,"
                         " slot INTEGER NOT NULL,"
                         " level INTEGER NOT NULL,"
                         " kind INTEGER NOT NULL,"
                         " direction INTEGER NOT NULL,"
                         " value INTEGER NOT NULL,"
                         " hint TEXT NOT NULL,"
                         " UNIQUE (trading_date, variety, level, slot, kind, direction));"
                         "CREATE INDEX IF NOT EXISTS signals_by_kind ON signals (kind, time);"
                         "CREATE INDEX IF NOT EXISTS signals_by_time ON signals (time);"
                         "CREATE TABLE IF NOT EXISTS signal_days ("
                         " trading_date TEXT PRIMARY KEY,"
                         " slots INTEGER NOT NULL,"
                         " daily INTEGER NOT NULL);";
    if (sqlite3_exec(writer_, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (error)
            *error = QStringLiteral("cannot create the signal tables in %1: %2")
                         .arg(path, QString::fromUtf8(sqlite3_errmsg(writer_)));
        sqlite3_close(writer_);
        writer_ = nullptr;
        return false;
    }
    // The path is published last, so a Reader opens connections only once the tables exist.
    std::lock_guard readersLock(readersMutex_);
    path_ = path;
    return true;
}

void SignalStore::close()
{
    std::lock_guard lock(writerMutex_);
    // Taken in the same order as open(), writer then readers.
    std::lock_guard readersLock(readersMutex_);
    for (sqlite3* db : idleReaders_)
        sqlite3_close(db);
    idleReaders_.clear();
    path_.clear();
    if (writer_) {
        sqlite3_close(writer_);
        writer_ = nullptr;
    }
}

// Reuses the most recently returned idle connection, else opens a new one outside the lock; db_
// stays null when the store is closed or the open fails.
SignalStore::Reader::Reader(SignalStore& store) : store_(store), db_(nullptr)
{
    QString path;
    {
        std::lock_guard lock(store_.readersMutex_);
        if (!store_.idleReaders_.empty()) {
            db_ = store_.idleReaders_.back();
            store_.idleReaders_.pop_back();
            return;
        }
        path = store_.path_; // empty when the store is closed
    }
    if (!path.isEmpty())
        db_ = openConnection(path, nullptr);
}

SignalStore::Reader::~Reader()
{
    // Enough connections are kept for the readers that usually run at once; a burst beyond
    // that closes its extra ones.
    constexpr std::size_t kKeptReaders = 16;
    if (!db_)
        return;
    std::lock_guard lock(store_.readersMutex_);
    // A connection returned after close() finds the path empty and is closed rather than pooled.
    if (!store_.path_.isEmpty() && store_.idleReaders_.size() < kKeptReaders)
        store_.idleReaders_.push_back(db_);
    else
        sqlite3_close(db_);
}

SignalStore::Progress SignalStore::progress(const QDate& tradingDate)
{
    // The Reader lives to the end of the call, so its connection is not lent again while this
    // statement runs.
    const Reader reader(*this);
    sqlite::Statement s =
        sqlite::Prepare(reader.db(), "SELECT slots, daily FROM signal_days WHERE trading_date = ?");
    // A failed prepare or a date with no row gives the default Progress, read by the publisher as
    // nothing recorded yet.
    if (!s)
        return {};
    sqlite::BindText(s.get(), 1, tradingDate.toString(kDate));
    if (sqlite3_step(s.get()) != SQLITE_ROW)
        return {};
    return {sqlite3_column_int(s.get(), 0), sqlite3_column_int(s.get(), 1) != 0};
}

bool SignalStore::record(const QDate& tradingDate, const std::vector<RecordedSignal>& batch,
                         Progress progress)
{
    std::lock_guard lock(writerMutex_);
    sqlite3* const db = writer_;
    // IMMEDIATE takes the write lock at the start, so a busy database fails here, after the busy
    // timeout, before anything is written.
    if (!db || sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    // Returns false, so each failure below is a single `return rollback()` and leaves neither the
    // signals nor the progress half written.
    auto rollback = [&] {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    sqlite::Statement insert =
        sqlite::Prepare(db, "INSERT OR IGNORE INTO signals (trading_date, time, variety, slot, level, kind,"
                            " direction, value, hint) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!insert)
        return rollback();
    const protocol::VarietyCatalogue& catalogue = protocol::VarietyCatalogue::instance();
    for (const RecordedSignal& signal : batch) {
        // One prepared statement serves the whole batch; reset readies it for the next row's
        // bindings.
        sqlite3_reset(insert.get());
        sqlite::BindText(insert.get(), 1, signal.tradingDate.toString(kDate));
        sqlite::BindText(insert.get(), 2, signal.time.toString(kTime));
        sqlite::BindText(insert.get(), 3, catalogue.codeAt(signal.variety));
        sqlite3_bind_int(insert.get(), 4, signal.slot);
        sqlite3_bind_int(insert.get(), 5, static_cast<int>(signal.level));
        sqlite3_bind_int(insert.get(), 6, static_cast<int>(signal.kind));
        sqlite3_bind_int(insert.get(), 7, signal.direction);
        sqlite3_bind_int(insert.get(), 8, signal.value);
        sqlite::BindText(insert.get(), 9, signal.hint());
        if (sqlite3_step(insert.get()) != SQLITE_DONE)
            return rollback();
    }
    // Progress only moves forward, whoever records the date.
    sqlite::Statement day =
        sqlite::Prepare(db, "INSERT INTO signal_days (trading_date, slots, daily) VALUES (?, ?, ?)"
                            " ON CONFLICT (trading_date) DO UPDATE SET slots = max(slots, excluded.slots),"
                            " daily = max(daily, excluded.daily)");
    if (!day)
        return rollback();
    sqlite::BindText(day.get(), 1, tradingDate.toString(kDate));
    sqlite3_bind_int(day.get(), 2, progress.slotCount);
    sqlite3_bind_int(day.get(), 3, progress.daily ? 1 : 0);
    if (sqlite3_step(day.get()) != SQLITE_DONE)
        return rollback();
    // A failed COMMIT is rolled back too, and the version stays where it was.
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return rollback();
    // Advanced only after the commit, so whoever sees a new version (the publisher's step) also
    // finds the committed rows.
    ++version_;
    return true;
}

std::vector<RecordedSignal> SignalStore::ofDate(const QDate& tradingDate, std::optional<SignalKind> kind,
                                                const QDateTime& through)
{
    const Reader reader(*this);
    // ?2 below zero matches every kind, and ?3 left unbound is NULL, so no upper time bound
    // applies; for example ofDate(d, nullopt, QDateTime()) returns all of d's rows.
    const QByteArray sql = QByteArray("SELECT ") + kColumns +
                           " FROM signals WHERE trading_date = ?1 AND (?2 < 0 OR kind = ?2)"
                           " AND (?3 IS NULL OR time <= ?3)"
                           " ORDER BY time, level, variety, kind, direction";
    sqlite::Statement s = sqlite::Prepare(reader.db(), sql.constData());
    if (!s)
        return {};
    sqlite::BindText(s.get(), 1, tradingDate.toString(kDate));
    sqlite3_bind_int(s.get(), 2, kind ? static_cast<int>(*kind) : -1);
    // Only a valid moment is bound; an invalid one leaves the bound off.
    if (through.isValid())
        sqlite::BindText(s.get(), 3, through.toString(kTime));
    return readAll(s.get());
}

std::vector<RecordedSignal> SignalStore::latest(SignalKind kind, int count, const QDateTime& through)
{
    const Reader reader(*this);
    // Newest first and at most `count` rows; ties on time are broken by level, variety and
    // direction, all descending.
    const QByteArray sql = QByteArray("SELECT ") + kColumns +
                           " FROM signals WHERE kind = ? AND time <= ? ORDER BY time DESC, level DESC,"
                           " variety DESC, direction DESC LIMIT ?";
    sqlite::Statement s = sqlite::Prepare(reader.db(), sql.constData());
    if (!s)
        return {};
    sqlite3_bind_int(s.get(), 1, static_cast<int>(kind));
    sqlite::BindText(s.get(), 2, through.toString(kTime));
    sqlite3_bind_int(s.get(), 3, count);
    return readAll(s.get());
}

QDateTime SignalStore::latestFormed(const QDateTime& through)
{
    const Reader reader(*this);
    sqlite::Statement s = sqlite::Prepare(reader.db(), "SELECT max(time) FROM signals WHERE time <= ?");
    if (!s)
        return {};
    sqlite::BindText(s.get(), 1, through.toString(kTime));
    // max() over no rows still yields one row holding NULL, hence the NULL check.
    if (sqlite3_step(s.get()) != SQLITE_ROW || sqlite3_column_type(s.get(), 0) == SQLITE_NULL)
        return {};
    return QDateTime::fromString(sqlite::ColumnText(s.get(), 0), kTime);
}

std::optional<QDate> SignalStore::latestCompleteDate()
{
    const Reader reader(*this);
    sqlite::Statement s =
        sqlite::Prepare(reader.db(), "SELECT max(trading_date) FROM signal_days WHERE slots >= ?");
    if (s)
        sqlite3_bind_int(s.get(), 1, protocol::kSlotCount);
    if (!s || sqlite3_step(s.get()) != SQLITE_ROW || sqlite3_column_type(s.get(), 0) == SQLITE_NULL)
        return std::nullopt;
    const QDate date = QDate::fromString(sqlite::ColumnText(s.get(), 0), kDate);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

int SignalStore::count()
{
    const Reader reader(*this);
    sqlite::Statement s = sqlite::Prepare(reader.db(), "SELECT count(*) FROM signals");
    if (!s || sqlite3_step(s.get()) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int(s.get(), 0);
}

} // namespace orvandel::service
