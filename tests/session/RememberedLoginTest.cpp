/*
 * Checks how RememberedLogin splits a remembered login between the settings file and a fake
 * keyring. Each test seeds the file with SaveRememberedCredentials, sets the fake's state, secrets
 * and failure text, and calls save or load. It then calls keyring.answer() to deliver the queued
 * keyring replies before reading the file, the fake's secrets and the session log back. The table
 * tests build a fresh LogCapture and a fresh RememberedLogin per row, so log lines and anything an
 * earlier RememberedLogin held do not carry into the next row.
 */
#include "session/RememberedLogin.h"
#include "session/Session.h"
#include "testing/FakeKeyring.h"
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"

#include <QMap>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace orvandel;
using namespace orvandel::session;

namespace {

using Secrets = QMap<QString, QString>;
using State = test::FakeKeyring::State;

// Two distinct accounts, so that tests can check that saving one removes the other's keyring entry
// and replaces it in the file.
const QString kPhone = QStringLiteral("13912345678");
const QString kOther = QStringLiteral("13800000000");

// Members are built in declaration order, so the temporary settings, the fake keyring and the log
// capture exist before the fixture's own RememberedLogin.
struct RememberedLoginTest : ::testing::Test
{
    test::TemporarySettings store;
    test::FakeKeyring keyring;
    test::LogCapture log;
    RememberedLogin remembered;

    // Only the orvandel.session category, where the keyring messages are counted and inspected.
    QStringList sessionLines() const { return log.linesOf("orvandel.session"); }
};

} // namespace

TEST_F(RememberedLoginTest, SavingPutsThePasswordInTheKeyringOrTheFileOnlyWhereThereIsNoKeyring)
{
    struct Case
    {
        const char* name;
        State keyringState;
        const char* failure; // the failing keyring's words
        bool remember;
        // The file's contents before the save; a default value writes an empty phone and password.
        RememberedCredentials fileBefore;
        Secrets keyringBefore;
        RememberedCredentials fileAfter;
        Secrets keyringAfter;
        int logLines; // each naming why
    } cases[] = {
        {"kept in the keyring", State::Answers, "", true, {}, {}, {kPhone, {}}, {{kPhone, "new"}}, 0},
        {"no keyring: kept in the file", State::Absent, "", true, {}, {}, {kPhone, "new"}, {}, 1},
        {"a password left in the file is blanked",
         State::Answers,
         "",
         true,
         {kPhone, "old"},
         {},
         {kPhone, {}},
         {{kPhone, "new"}},
         1},
        {"no keyring: the file's password is replaced",
         State::Absent,
         "",
         true,
         {kPhone, "old"},
         {},
         {kPhone, "new"},
         {},
         1},
        {"locked: the account alone is remembered",
         State::Failing,
         "Cannot create an item in a locked collection",
         true,
         {},
         {{kPhone, "new"}},
         {kPhone, {}},
         {{kPhone, "new"}},
         1},
        {"timed out: the account alone is remembered",
         State::Failing,
         "no answer within 20 s",
         true,
         {},
         {},
         {kPhone, {}},
         {},
         1},
        {"refused: an old plain copy is blanked",
         State::Failing,
         "The request was dismissed",
         true,
         {kPhone, "old"},
         {},
         {kPhone, {}},
         {},
         1},
        {"failed for another account: the file's old copy goes",
         State::Failing,
         "Unknown error",
         true,
         {kOther, "his"},
         {},
         {kPhone, {}},
         {},
         2},
        {"another account leaves the keyring",
         State::Answers,
         "",
         true,
         {kOther, {}},
         {{kOther, "his"}},
         {kPhone, {}},
         {{kPhone, "new"}},
         0},
        {"unticked: gone from both", State::Answers, "", false, {kPhone, {}}, {{kPhone, "old"}}, {}, {}, 0},
        {"unticked without a keyring: the file is emptied",
         State::Absent,
         "",
         false,
         {kPhone, "old"},
         {},
         {},
         {},
         1},
        {"unticked with a locked keyring: the file is emptied",
         State::Failing,
         "Cannot delete an item in a locked collection",
         false,
         {kPhone, "old"},
         {{kPhone, "old"}},
         {},
         {{kPhone, "old"}},
         1},
    };
    // Every row saves kPhone with the password "new"; only the surroundings change.
    for (const Case& c : cases) {
        // Rewrites the file for every row, so a row with an empty fileBefore starts from an empty
        // file rather than from the previous row's result.
        SaveRememberedCredentials(c.fileBefore.phone, c.fileBefore.password, true);
        keyring.state = c.keyringState;
        keyring.failure = QString::fromUtf8(c.failure);
        // Replaces the fake's secrets wholesale, dropping whatever the previous row left.
        keyring.secrets = c.keyringBefore;
        test::LogCapture caseLog;
        RememberedLogin login;
        login.save(kPhone, QStringLiteral("new"), c.remember);
        // save only queues its keyring calls, so the file and secrets are read after the replies
        // are delivered; for example, in the row with "old" left in the file and a working
        // keyring, the blanking happens here.
        keyring.answer();
        const RememberedCredentials file = LoadRememberedCredentials();
        EXPECT_EQ(file.phone, c.fileAfter.phone) << c.name;
        EXPECT_EQ(file.password, c.fileAfter.password) << c.name;
        EXPECT_EQ(keyring.secrets, c.keyringAfter) << c.name;
        const QStringList lines = caseLog.linesOf("orvandel.session");
        EXPECT_EQ(lines.size(), c.logLines) << c.name;
        // With no keyring the fake's reason is this fixed text; with a failing one it is the
        // failure words set above.
        const QString why =
            c.keyringState == State::Absent ? QStringLiteral("no keyring in this test") : keyring.failure;
        // The reason check applies only when the keyring is absent or failing; a line logged with
        // a working keyring, such as the one for blanking an old file copy, need not quote a
        // reason.
        if (c.keyringState != State::Answers) {
            for (const QString& line : lines)
                EXPECT_TRUE(line.contains(why)) << c.name << ": " << line.toStdString();
        }
    }
}

// Unticked with an empty file, save has nothing to forget, so the fake must record no call at all.
TEST_F(RememberedLoginTest, UntickedWithNothingRememberedAsksNoKeyring)
{
    remembered.save(kPhone, QStringLiteral("pass"), false);
    EXPECT_TRUE(keyring.calls.isEmpty());
}

TEST_F(RememberedLoginTest, TheFileKeepsItsPasswordUntilTheKeyringConfirms)
{
    SaveRememberedCredentials(kPhone, QStringLiteral("old"), true);
    remembered.save(kPhone, QStringLiteral("new"), true);
    // Straight after save the file still holds "old" and one write is queued; the file's copy goes
    // only once answer() reports success.
    EXPECT_EQ(LoadRememberedCredentials().password, QStringLiteral("old"));
    EXPECT_EQ(keyring.calls, QStringList{QStringLiteral("write 13912345678")});
    keyring.answer();
    EXPECT_TRUE(LoadRememberedCredentials().password.isEmpty());
    EXPECT_EQ(keyring.secrets.value(kPhone), QStringLiteral("new"));
}

TEST_F(RememberedLoginTest, TheEndOfTheProgramLetsTheKeyringAnswerItsLastWrites)
{
    SaveRememberedCredentials(kPhone, QStringLiteral("old"), true);
    remembered.save(kOther, QStringLiteral("new"), true); // forgets 139… and writes 138…
    // writing() is true while any keyring write that save queued is still unanswered.
    ASSERT_TRUE(remembered.writing());
    // The keyring answers while the end waits, from the event loop.
    QTimer::singleShot(0, [this] { keyring.answer(); });
    // finishWrites waits in the event loop until the pending writes are answered or the bound
    // passes; the zero-delay timer fires inside that wait, so this returns long before 60 s.
    remembered.finishWrites(std::chrono::seconds(60));
    EXPECT_FALSE(remembered.writing());
    EXPECT_EQ(keyring.secrets, (Secrets{{kOther, QStringLiteral("new")}}));
    EXPECT_TRUE(LoadRememberedCredentials().password.isEmpty());

    // One that never answers holds the end no longer than the bound.
    remembered.save(kOther, QStringLiteral("newer"), true);
    // With a 1 ms bound and no answer, finishWrites gives up with the write still pending and logs
    // the count left unanswered, here 1.
    remembered.finishWrites(std::chrono::milliseconds(1));
    EXPECT_TRUE(remembered.writing());
    EXPECT_TRUE(sessionLines().last().contains(QStringLiteral("did not answer 1 writes")));
    // A late answer still clears writing(): giving up the wait leaves the write tracked.
    keyring.answer();
    EXPECT_FALSE(remembered.writing());
}

TEST_F(RememberedLoginTest, LoadingReadsTheKeyringOrMovesTheFilesPasswordIntoIt)
{
    struct Case
    {
        const char* name;
        State keyringState;
        RememberedCredentials file;
        Secrets keyringBefore;
        // The calls load is expected to make: a read when the file names an account without a
        // password, a write when it still holds one, and none when it is empty.
        QStringList calls;
        std::optional<QString> found; // handed over when the keyring answered
        QString fileAfter;            // the file's password afterwards
        Secrets keyringAfter;
        int logLines;
    } cases[] = {
        {"nothing remembered", State::Answers, {}, {}, {}, std::nullopt, {}, {}, 0},
        {"in the keyring",
         State::Answers,
         {kPhone, {}},
         {{kPhone, "kept"}},
         {"read 13912345678"},
         "kept",
         {},
         {{kPhone, "kept"}},
         0},
        {"not in the keyring",
         State::Answers,
         {kPhone, {}},
         {},
         {"read 13912345678"},
         std::nullopt,
         {},
         {},
         0},
        {"no keyring", State::Absent, {kPhone, {}}, {}, {"read 13912345678"}, std::nullopt, {}, {}, 1},
        {"locked keyring: the read only says so",
         State::Failing,
         {kPhone, {}},
         {{kPhone, "kept"}},
         {"read 13912345678"},
         std::nullopt,
         {},
         {{kPhone, "kept"}},
         1},
        {"old file moved",
         State::Answers,
         {kPhone, "plain"},
         {},
         {"write 13912345678"},
         std::nullopt,
         {},
         {{kPhone, "plain"}},
         1},
        {"old file, no keyring",
         State::Absent,
         {kPhone, "plain"},
         {},
         {"write 13912345678"},
         std::nullopt,
         "plain",
         {},
         1},
        {"old file, a failing keyring: it stays until the next login",
         State::Failing,
         {kPhone, "plain"},
         {},
         {"write 13912345678"},
         std::nullopt,
         "plain",
         {},
         1},
    };
    for (const Case& c : cases) {
        SaveRememberedCredentials(c.file.phone, c.file.password, true);
        keyring.state = c.keyringState;
        keyring.secrets = c.keyringBefore;
        // The fake records calls across rows, so each row starts from an empty list.
        keyring.calls.clear();
        test::LogCapture caseLog;
        RememberedLogin login;
        // The receiver handed to load; it outlives the answer, so the callback may run.
        QObject dialog;
        std::optional<QString> found;
        const RememberedCredentials shown = login.load(&dialog, [&](const QString& p) { found = p; });
        // The file's values at once; the keyring's only when it answers.
        EXPECT_EQ(shown.phone, c.file.phone) << c.name;
        EXPECT_EQ(shown.password, c.file.password) << c.name;
        // load must never call back before answer(), even when the keyring would hold the
        // password.
        EXPECT_FALSE(found) << c.name;
        EXPECT_EQ(keyring.calls, c.calls) << c.name;
        keyring.answer();
        EXPECT_EQ(found, c.found) << c.name;
        // A moved password leaves the file only after the keyring confirms; with an absent or
        // failing keyring the file keeps "plain".
        EXPECT_EQ(LoadRememberedCredentials().password, c.fileAfter) << c.name;
        EXPECT_EQ(LoadRememberedCredentials().phone, c.file.phone) << c.name;
        EXPECT_EQ(keyring.secrets, c.keyringAfter) << c.name;
        EXPECT_EQ(caseLog.linesOf("orvandel.session").size(), c.logLines) << c.name;
    }
}

TEST_F(RememberedLoginTest, AReadForAReceiverThatIsGoneIsDropped)
{
    // An account with an empty file password makes load ask the keyring for a read.
    SaveRememberedCredentials(kPhone, QString(), true);
    keyring.secrets.insert(kPhone, QStringLiteral("kept"));
    bool called = false;
    {
        QObject dialog;
        remembered.load(&dialog, [&](const QString&) { called = true; });
    }
    // answer() returns 1, so the read was still pending when the dialog died, yet its callback
    // must not run.
    EXPECT_EQ(keyring.answer(), 1);
    EXPECT_FALSE(called);
}

TEST_F(RememberedLoginTest, AMissingKeyringIsMentionedOncePerRunAndNeverThePassword)
{
    // Every call in this test meets the absent keyring, but only one line may say so.
    keyring.state = State::Absent;
    SaveRememberedCredentials(kPhone, QStringLiteral("plain-1"), true);
    QObject dialog;
    remembered.load(&dialog, [](const QString&) {});
    remembered.save(kPhone, QStringLiteral("typed-2"), true);
    remembered.save(kOther, QStringLiteral("typed-3"), true);
    remembered.save(kOther, QStringLiteral("typed-3"), false);
    keyring.answer();
    const QStringList lines = sessionLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("no keyring in this test"))) << lines[0].toStdString();
    // Scans every logged line in every category, not only the session ones, for the passwords.
    for (const QString& line : log.lines())
        for (const char* secret : {"plain-1", "typed-2", "typed-3"})
            EXPECT_FALSE(line.contains(QString::fromLatin1(secret))) << line.toStdString();
}

TEST_F(RememberedLoginTest, AFailingKeyringIsMentionedEachTimeWithWhyAndNeverThePassword)
{
    keyring.state = State::Failing;
    keyring.failure = QStringLiteral("no answer within 20 s");
    SaveRememberedCredentials(kPhone, QStringLiteral("plain-1"), true);
    QObject dialog;
    remembered.load(&dialog, [](const QString&) {});
    keyring.answer();
    // A failed move leaves the file's copy in place, to be tried again at the next login.
    EXPECT_EQ(LoadRememberedCredentials().password, QStringLiteral("plain-1"));
    remembered.save(kPhone, QStringLiteral("typed-2"), true);
    keyring.answer();
    // A save that the keyring fails still blanks the file's password, leaving only the account.
    EXPECT_TRUE(LoadRememberedCredentials().password.isEmpty());
    remembered.save(kOther, QStringLiteral("typed-3"), true);
    keyring.answer();
    remembered.save(kOther, QStringLiteral("typed-3"), false);
    keyring.answer();
    // The move of the file's copy, two writes, the removal of the first account when the second
    // came and of the second when unticked.
    const QStringList lines = sessionLines();
    EXPECT_EQ(lines.size(), 5) << lines.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains(keyring.failure)) << line.toStdString();
    for (const QString& line : log.lines())
        for (const char* secret : {"plain-1", "typed-2", "typed-3"})
            EXPECT_FALSE(line.contains(QString::fromLatin1(secret))) << line.toStdString();
    // Unticked, the file is emptied even though the keyring's removal failed.
    EXPECT_TRUE(LoadRememberedCredentials().phone.isEmpty());
    EXPECT_TRUE(LoadRememberedCredentials().password.isEmpty());
}

TEST_F(RememberedLoginTest, AnAnswerForAnAccountNoLongerRememberedChangesNothing)
{
    // The first login's write is answered after a second login remembered another account.
    keyring.state = State::Absent;
    // With no keyring this save would fall back to writing kPhone and "first" into the file once
    // answered; the file is rewritten for kOther before that answer arrives.
    remembered.save(kPhone, QStringLiteral("first"), true);
    SaveRememberedCredentials(kOther, QStringLiteral("second"), true);
    keyring.answer();
    // The late answer for kPhone must leave the second login's account and password untouched.
    EXPECT_EQ(LoadRememberedCredentials().phone, kOther);
    EXPECT_EQ(LoadRememberedCredentials().password, QStringLiteral("second"));
}
