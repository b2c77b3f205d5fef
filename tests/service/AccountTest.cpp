// Accounts survive restarts and crashes, and their passwords are never stored as such.
#include "ChildService.h"
#include "ServiceFixture.h"
#include "testing/CaseNames.h"
#include "testing/Polling.h"

#include "protocol/Reply.h"
#include "protocol/TextEncoders.h"
#include "protocol/http/HttpTransport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace orvandel;
using namespace orvandel::test;
using protocol::RequestEnvelope;

namespace {

// Gives each writer index its own eleven-digit number by zero-padding it to seven digits after the
// prefix, so 5 becomes 13600000005.
QString numberFor(int i)
{
    return QStringLiteral("1360%1").arg(i, 7, 10, QLatin1Char('0'));
}

int statusFrom(const QString& url, const RequestEnvelope& e)
{
    // Posts the envelope's form line straight to the given URL, so it can reach a child process.
    // Anything other than a status reply maps to -1, which the crash test's writers take as the
    // service having gone.
    const protocol::Reply reply = protocol::ClassifyReply(protocol::PostForm(url, {e.formLine()}));
    return reply.kind == protocol::ReplyKind::Status ? reply.status : -1;
}

// The permission bits of a file or folder in octal, "missing" when there is none.
std::string modeOf(const QString& path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return "missing";
    // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
    // sticky bits. Printing in base 8 lets a mode compare as text such as "600".
    return QByteArray::number(st.st_mode & 07777, 8).toStdString();
}

// The process's file creation mask for the life of the object.
class ScopedUmask
{
public:
    // umask returns the mask it replaced; keeping it lets the destructor restore it. Copying is
    // deleted so that only one object restores the mask.
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

} // namespace

// The first service lifetime signs up, logs in on the demo device and changes the password with
// request code 2. A second lifetime on the same database file must see all three.
TEST(ServiceAccounts, AccountsPasswordsAndDevicesSurviveARestart)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("accounts.sqlite"));
    const QString number = QStringLiteral("13512345678");
    {
        RunningService running(QStringLiteral("2026-12-10 14:20:00"), {}, db);
        ASSERT_EQ(StatusOf(Send(SignUpEnvelope(number, QStringLiteral("first")))), 0);
        ASSERT_EQ(StatusOf(Send(LoginEnvelope(number, QStringLiteral("first"), QLatin1String(kDemoSn)))), 0);
        RequestEnvelope change(protocol::RequestCode{2}, number);
        change.set(QStringLiteral("psw"), protocol::Base64Encode(QStringLiteral("second")));
        change.set(QStringLiteral("sn"), QLatin1String(kDemoSn));
        ASSERT_EQ(StatusOf(Send(change)), 0);
    }
    RunningService restarted(QStringLiteral("2026-12-10 14:20:00"), {}, db);
    // the device of the latest login is remembered, so its session goes on
    EXPECT_EQ(StatusOf(Send(DataEnvelope(4, number, QLatin1String(kDemoSn)))), 0);
    // After the restart, another device's data request gets 3, the old password gets 1, and a
    // repeat sign-up of the same number gets 4.
    EXPECT_EQ(StatusOf(Send(DataEnvelope(4, number, QLatin1String(kOtherSn)))), 3);
    EXPECT_EQ(StatusOf(Send(LoginEnvelope(number, QStringLiteral("first"), QLatin1String(kDemoSn)))), 1);
    EXPECT_EQ(StatusOf(Send(LoginEnvelope(number, QStringLiteral("second"), QLatin1String(kDemoSn)))), 0);
    EXPECT_EQ(StatusOf(Send(SignUpEnvelope(number, QStringLiteral("third")))), 4);
    EXPECT_TRUE(LoginDemo()) << "the demo account is seeded once and kept";
}

TEST(ServiceAccounts, PasswordsAreStoredSaltedAndHashed)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("accounts.sqlite"));
    {
        RunningService running(QStringLiteral("2026-12-10 14:20:00"), {}, db);
        ASSERT_EQ(StatusOf(Send(SignUpEnvelope(QStringLiteral("13500000001"), QStringLiteral("sharedpw")))),
                  0);
        ASSERT_EQ(StatusOf(Send(SignUpEnvelope(QStringLiteral("13500000002"), QStringLiteral("sharedpw")))),
                  0);
    }
    QByteArray everything;
    // Reads the main database and its write-ahead log as raw bytes, since recent writes may still
    // be only in the -wal file. A log that cannot be opened is skipped.
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        QFile file(db + suffix);
        if (file.open(QIODevice::ReadOnly))
            everything += file.readAll();
    }
    ASSERT_FALSE(everything.isEmpty());
    // Neither the plain password nor its Base64 form may appear, whether for the accounts signed
    // up here or for the seeded demo account.
    for (const QByteArray& secret : {QByteArray("sharedpw"), QByteArray("c2hhcmVkcHc="),
                                     QByteArray("demo123"), QByteArray("ZGVtbzEyMw==")})
        EXPECT_FALSE(everything.contains(secret)) << secret.constData();

    sqlite3* handle = nullptr;
    // The database is opened read-only so the inspection cannot change it.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(db).constData(), &handle, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(
                  handle, "SELECT salt, hash FROM accounts WHERE phone IN ('13500000001','13500000002')", -1,
                  &s, nullptr),
              SQLITE_OK);
    QList<QByteArray> salts;
    QList<QByteArray> hashes;
    while (sqlite3_step(s) == SQLITE_ROW) {
        salts << QByteArray(static_cast<const char*>(sqlite3_column_blob(s, 0)), sqlite3_column_bytes(s, 0));
        hashes << QByteArray(static_cast<const char*>(sqlite3_column_blob(s, 1)), sqlite3_column_bytes(s, 1));
    }
    sqlite3_finalize(s);
    sqlite3_close(handle);
    // Two accounts with one shared password must get distinct salts and distinct hashes, and each
    // hash must be 32 bytes.
    ASSERT_EQ(hashes.size(), 2);
    EXPECT_EQ(hashes[0].size(), 32);
    EXPECT_NE(salts[0], salts[1]);
    EXPECT_NE(hashes[0], hashes[1]) << "the same password hashes differently per account";
}

TEST(ServiceAccounts, NoAcknowledgedSignUpIsLostWhenTheServiceIsKilled)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("crash.sqlite"));
    QList<int> acknowledged;
    {
        // Four writer threads sign up accounts against a separate service process and record each
        // one acknowledged with status 0. The process is killed with SIGKILL mid-stream and
        // restarted on the same file, and every acknowledged account must then log in.
        ChildService child(db);
        ASSERT_NE(child.port(), 0) << child.process().readAllStandardError().constData();
        const QString url = child.url();
        std::atomic<int> done{0};
        std::mutex mutex;
        std::atomic<bool> stop{false};
        // Four writers sign up accounts as fast as they can while the process is killed.
        std::vector<std::thread> writers;
        for (int w = 0; w < 4; ++w) {
            writers.emplace_back([&, w] {
                // Writer w takes indices w, w+4, w+8 and so on, so no two threads ever sign up the
                // same number.
                for (int i = w; !stop; i += 4) {
                    const int status =
                        statusFrom(url, SignUpEnvelope(numberFor(i), QStringLiteral("pw%1").arg(i)));
                    if (status == 0) {
                        // The mutex guards the shared list. done is atomic so that the waiting
                        // thread can read it without taking the lock.
                        std::lock_guard lock(mutex);
                        acknowledged << i;
                        ++done;
                    } else if (status == -1) {
                        return; // the service is gone
                    }
                }
            });
        }
        // Killed once forty sign-ups are acknowledged, or as things are should they never be.
        static_cast<void>(WaitUntil([&] { return done >= 40; }, std::chrono::seconds(120)));
        ASSERT_EQ(::kill(child.pid(), SIGKILL), 0);
        ASSERT_TRUE(child.process().waitForFinished(10000));
        // stop is raised only after the process has ended, so every request still in flight fails
        // and its writer returns.
        stop = true;
        for (std::thread& t : writers)
            t.join();
    }
    ASSERT_GE(acknowledged.size(), 40);

    ChildService restarted(db);
    ASSERT_NE(restarted.port(), 0) << restarted.process().readAllStandardError().constData();
    for (const int i : acknowledged) {
        EXPECT_EQ(statusFrom(restarted.url(), LoginEnvelope(numberFor(i), QStringLiteral("pw%1").arg(i),
                                                            QLatin1String(kDemoSn))),
                  0)
            << numberFor(i).toStdString();
    }
    // A normal stop: SIGTERM ends it cleanly.
    ASSERT_EQ(::kill(restarted.pid(), SIGTERM), 0);
    ASSERT_TRUE(restarted.process().waitForFinished(20000));
    EXPECT_EQ(restarted.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(restarted.process().exitCode(), 0);
    EXPECT_TRUE(restarted.process().readAllStandardOutput().contains("stopping"));
}

namespace {

struct FilesCase
{
    const char* name;
    QString folder;
    // In the fresh case the folder is nested two deep under the temporary directory, so the
    // service has to create both levels.
    bool filesBefore; // the folder and a database, -wal and -shm made by an older version
};

std::vector<FilesCase> FilesRows()
{
    return {
        {"folders the service creates", QStringLiteral("made/deeper"), false},
        {"a folder and a database from before", QStringLiteral("kept"), true},
    };
}

class AccountFiles : public ::testing::TestWithParam<FilesCase>
{
};

} // namespace

TEST_P(AccountFiles, AreTheOwnersAlone)
{
    const FilesCase& c = GetParam();
    // The common mask lets everyone read new files; the service must not depend on a stricter one.
    const ScopedUmask common(022);
    QTemporaryDir dir;
    const QString folder = dir.filePath(c.folder);
    const QString db = folder + QStringLiteral("/accounts.sqlite");
    sqlite3* older = nullptr;
    // The older database is made in WAL mode under the 022 mask, so its -wal file starts at 644.
    // The service then has to tighten files it did not create itself.
    if (c.filesBefore) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        ASSERT_EQ(sqlite3_open(QFile::encodeName(db).constData(), &older), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(
                      older, "PRAGMA journal_mode=WAL; CREATE TABLE older (x); INSERT INTO older VALUES (1)",
                      nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(modeOf(db + QStringLiteral("-wal")), "644");
    }
    RunningService running(QStringLiteral("2026-12-10 14:20:00"), {}, db);
    // Closing the older connection only after the service has opened the database keeps its -wal
    // file from disappearing on close, so the service meets the 644 files.
    sqlite3_close(older);
    ASSERT_EQ(StatusOf(Send(SignUpEnvelope(QStringLiteral("13512345678"), QStringLiteral("secret")))), 0);
    // The database and both of its companion files must be readable and writable by the owner
    // alone.
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_EQ(modeOf(db + QLatin1String(suffix)), "600") << "accounts.sqlite" << suffix;
    // A folder that already existed keeps 755, while folders the service creates, both levels of
    // made/deeper, get 700.
    if (c.filesBefore) {
        EXPECT_EQ(modeOf(folder), "755") << "a folder that was there keeps its mode";
    } else {
        EXPECT_EQ(modeOf(dir.filePath(QStringLiteral("made"))), "700");
        EXPECT_EQ(modeOf(folder), "700");
    }
}

INSTANTIATE_TEST_SUITE_P(ServiceAccounts, AccountFiles, ::testing::ValuesIn(FilesRows()), CaseName());
