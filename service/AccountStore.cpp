/*
 * Keeps accounts in an SQLite file, storing only salted PBKDF2 digests of passwords, and mirrors
 * each account's latest-login device and address in a hash map under its own shared mutex. open
 * must succeed before anything else: it makes the folder and file owner-only, switches to WAL,
 * creates the table, and loads every phone with its last device into the map. create, login,
 * changePassword and setFrozen write the database under dbMutex_, and the first two then update
 * the map under devicesMutex_, always taking the locks in that order. exists, isCurrentDevice and
 * loggedInFrom read only the map. Digests are derived before dbMutex_ is taken, so the slow
 * derivation does not hold up other callers.
 */
#include "service/AccountStore.h"

#include "platform/FileHelpers.h"
#include "service/Sqlite.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace orvandel::service {
namespace {

QByteArray newSalt()
{
    QByteArray salt(16, Qt::Uninitialized);
    // Fills 16 / 4 = 4 words of 32 bits, which is all 16 bytes, from the system generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return salt;
}

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// Compares without an early exit, so the time taken says nothing about where they differ.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Every byte pair is XORed into diff, so any differing bit makes it nonzero: 0x41 against 0x43
    // leaves 0x02.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Account data is for the service's user alone. SQLite gives the -wal, -shm and journal files
// the mode of the database file, so the database file is made (or narrowed, when an older
// version left it readable to others) before SQLite opens it.
void makePrivateFile(const QByteArray& file)
{
    // A new file gets mode 0600; the umask can only narrow it. fchmod then narrows a file that
    // already existed.
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return; // SQLite's open then says why
    ::fchmod(fd, 0600);
    ::close(fd);
}

} // namespace

AccountStore::~AccountStore()
{
    // close checks db_, so a store that was never opened or was already closed is fine here.
    close();
}

QByteArray AccountStore::digest(const QByteArray& password, const QByteArray& salt, int iterations)
{
    // Derives a 32-byte key. The iteration count is stored with each row, so login uses the row's
    // count and old rows stay valid if kIterations changes.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt, iterations, 32);
}

bool AccountStore::exec(const char* sql)
{
    // Runs SQL without a callback; on failure the message stays on db_ for fail to read through
    // sqlite3_errmsg.
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool AccountStore::open(const QString& path, QString* error)
{
    std::lock_guard lock(dbMutex_);
    // Reads SQLite's message while db_ is still open, then closes it so that a later open starts
    // from scratch. Before sqlite3_open_v2 has run there is no message to add.
    auto fail = [&](const QString& what) {
        if (error)
            *error = what + (db_ ? QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_)) : QString());
        if (db_) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
        return false;
    };
    // A second open on an open store returns true without reloading devices_.
    if (db_)
        return true;
    const QFileInfo info(path);
    // A folder that exists keeps its mode: it may be shared on purpose.
    if (!platform::MakeOwnerOnlyFolders(info.absolutePath()))
        return fail(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
    const QByteArray file = QFile::encodeName(path);
    makePrivateFile(file);
    if (sqlite3_open_v2(file.constData(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK)
        return fail(QStringLiteral("cannot open %1").arg(path));
    // Waits up to 5000 ms on a locked database before a statement fails with busy.
    sqlite3_busy_timeout(db_, 5000);
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL"))
        return fail(QStringLiteral("cannot configure %1").arg(path));
    if (!exec("CREATE TABLE IF NOT EXISTS accounts ("
              " phone TEXT PRIMARY KEY,"
              " salt BLOB NOT NULL,"
              " hash BLOB NOT NULL,"
              " iterations INTEGER NOT NULL,"
              " frozen INTEGER NOT NULL DEFAULT 0,"
              " last_sn TEXT NOT NULL DEFAULT '',"
              " created TEXT NOT NULL,"
              " last_login TEXT)"))
        return fail(QStringLiteral("cannot create the accounts table in %1").arg(path));
    // The -wal and -shm files of a version that made them readable to others.
    for (const char* suffix : {"-wal", "-shm"})
        ::chmod((file + suffix).constData(), 0600);

    // Addresses are not in the table, so every loaded Device has address 0 until its next login in
    // this process.
    sqlite::Statement all = sqlite::Prepare(db_, "SELECT phone, last_sn FROM accounts");
    if (!all)
        return fail(QStringLiteral("cannot read %1").arg(path));
    QHash<QString, Device> devices;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(all.get())) == SQLITE_ROW)
        devices.insert(sqlite::ColumnText(all.get(), 0), Device{sqlite::ColumnText(all.get(), 1)});
    if (rc != SQLITE_DONE)
        return fail(QStringLiteral("cannot read %1").arg(path));
    // The map is built without the lock and swapped in at once, so readers see either the old map
    // or the complete new one.
    std::unique_lock devicesLock(devicesMutex_);
    devices_ = std::move(devices);
    return true;
}

void AccountStore::close()
{
    std::lock_guard lock(dbMutex_);
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

AccountStore::CreateResult AccountStore::create(const QString& phone, const QByteArray& password)
{
    // The digest is computed before dbMutex_ is taken.
    const QByteArray salt = newSalt();
    const QByteArray hash = digest(password, salt, kIterations);
    std::lock_guard lock(dbMutex_);
    if (!db_)
        return CreateResult::Failed;
    sqlite::Statement s = sqlite::Prepare(
        db_, "INSERT INTO accounts (phone, salt, hash, iterations, created) VALUES (?, ?, ?, ?, ?)");
    if (!s)
        return CreateResult::Failed;
    sqlite::BindText(s.get(), 1, phone);
    sqlite::BindBlob(s.get(), 2, salt);
    sqlite::BindBlob(s.get(), 3, hash);
    sqlite3_bind_int(s.get(), 4, kIterations);
    sqlite::BindText(s.get(), 5, nowText());
    const int rc = sqlite3_step(s.get());
    // An existing phone breaks the primary key, which is reported as Taken rather than Failed.
    if (rc == SQLITE_CONSTRAINT)
        return CreateResult::Taken;
    if (rc != SQLITE_DONE)
        return CreateResult::Failed;
    std::unique_lock devicesLock(devicesMutex_);
    // A new account has an empty sn, so isCurrentDevice is false and changePassword answers
    // OtherDevice until its first login.
    devices_.insert(phone, Device{});
    return CreateResult::Created;
}

bool AccountStore::ensure(const QString& phone, const QByteArray& password)
{
    // Checks only the in-memory map; Taken also counts as success, because the account exists
    // afterwards.
    if (exists(phone))
        return true;
    return create(phone, password) != CreateResult::Failed;
}

AccountStore::Credentials AccountStore::credentials(const QString& phone)
{
    // found stays false when the store is closed, the statement fails or no row matches; login
    // treats all three as a wrong account.
    Credentials c;
    std::lock_guard lock(dbMutex_);
    if (!db_)
        return c;
    sqlite::Statement s =
        sqlite::Prepare(db_, "SELECT salt, hash, iterations, frozen FROM accounts WHERE phone = ?");
    if (!s)
        return c;
    sqlite::BindText(s.get(), 1, phone);
    if (sqlite3_step(s.get()) == SQLITE_ROW) {
        c.salt = sqlite::ColumnBlob(s.get(), 0);
        c.hash = sqlite::ColumnBlob(s.get(), 1);
        c.iterations = sqlite3_column_int(s.get(), 2);
        c.frozen = sqlite3_column_int(s.get(), 3) != 0;
        c.found = true;
    }
    return c;
}

AccountStore::LoginResult AccountStore::login(const QString& phone, const QByteArray& password,
                                              const QString& sn, quint32 address, bool* moved)
{
    const Credentials c = credentials(phone);
    // An unknown account and a wrong password give the same answer; a stored count of zero or less
    // never matches.
    if (!c.found || c.iterations <= 0 || !sameBytes(digest(password, c.salt, c.iterations), c.hash))
        return LoginResult::WrongAccountOrPassword;
    // Frozen is reported only after the password has matched.
    if (c.frozen)
        return LoginResult::Frozen;

    std::lock_guard lock(dbMutex_);
    if (!db_)
        return LoginResult::Failed;
    sqlite::Statement s =
        sqlite::Prepare(db_, "UPDATE accounts SET last_sn = ?, last_login = ? WHERE phone = ?");
    if (!s)
        return LoginResult::Failed;
    sqlite::BindText(s.get(), 1, sn);
    sqlite::BindText(s.get(), 2, nowText());
    sqlite::BindText(s.get(), 3, phone);
    if (sqlite3_step(s.get()) != SQLITE_DONE)
        return LoginResult::Failed;
    std::unique_lock devicesLock(devicesMutex_);
    // operator[] adds an entry if the phone is missing from the map.
    Device& device = devices_[phone];
    if (moved)
        *moved = device.sn != sn || device.address != address;
    device = Device{sn, address};
    return LoginResult::Ok;
}

AccountStore::ChangeResult AccountStore::changePassword(const QString& phone, const QByteArray& newPassword,
                                                        const QString& sn)
{
    {
        std::shared_lock devicesLock(devicesMutex_);
        const auto it = devices_.constFind(phone);
        if (it == devices_.cend())
            return ChangeResult::UnknownAccount;
        // An empty sn means the account has not logged in, so no device may change its password
        // yet.
        if (it->sn.isEmpty() || it->sn != sn)
            return ChangeResult::OtherDevice;
    }
    const QByteArray salt = newSalt();
    const QByteArray hash = digest(newPassword, salt, kIterations);
    std::lock_guard lock(dbMutex_);
    if (!db_)
        return ChangeResult::Failed;
    // The last_sn condition checks the device again inside the database, where no login can change
    // it between the check and the write.
    sqlite::Statement s = sqlite::Prepare(
        db_, "UPDATE accounts SET salt = ?, hash = ?, iterations = ? WHERE phone = ? AND last_sn = ?");
    if (!s)
        return ChangeResult::Failed;
    sqlite::BindBlob(s.get(), 1, salt);
    sqlite::BindBlob(s.get(), 2, hash);
    sqlite3_bind_int(s.get(), 3, kIterations);
    sqlite::BindText(s.get(), 4, phone);
    sqlite::BindText(s.get(), 5, sn);
    if (sqlite3_step(s.get()) != SQLITE_DONE)
        return ChangeResult::Failed;
    // A login from another device may have slipped in since the check above.
    return sqlite3_changes(db_) == 1 ? ChangeResult::Ok : ChangeResult::OtherDevice;
}

bool AccountStore::setFrozen(const QString& phone, bool frozen)
{
    std::lock_guard lock(dbMutex_);
    if (!db_)
        return false;
    sqlite::Statement s = sqlite::Prepare(db_, "UPDATE accounts SET frozen = ? WHERE phone = ?");
    if (!s)
        return false;
    sqlite3_bind_int(s.get(), 1, frozen ? 1 : 0);
    sqlite::BindText(s.get(), 2, phone);
    // True only when exactly one row changed; an unknown phone gives false.
    return sqlite3_step(s.get()) == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

bool AccountStore::exists(const QString& phone) const
{
    std::shared_lock devicesLock(devicesMutex_);
    return devices_.contains(phone);
}

bool AccountStore::isCurrentDevice(const QString& phone, const QString& sn) const
{
    std::shared_lock devicesLock(devicesMutex_);
    const auto it = devices_.constFind(phone);
    // An empty stored sn never matches, not even an empty sn passed in.
    return it != devices_.cend() && !it->sn.isEmpty() && it->sn == sn;
}

bool AccountStore::loggedInFrom(const QString& phone, quint32 address) const
{
    std::shared_lock devicesLock(devicesMutex_);
    const auto it = devices_.constFind(phone);
    // Address 0 means unknown and never matches; after a restart no account matches until it logs
    // in again.
    return it != devices_.cend() && address != 0 && it->address == address;
}

} // namespace orvandel::service
