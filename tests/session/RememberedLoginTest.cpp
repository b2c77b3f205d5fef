#include "session/RememberedLogin.h"
#include "session/Session.h"
#include "testing/FakeKeyring.h"
#include "testing/LogCapture.h"
#include "testing/TestEnvironment.h"

#include <QMap>

#include <gtest/gtest.h>

#include <optional>

using namespace orvandel;
using namespace orvandel::session;

namespace {

using Secrets = QMap<QString, QString>;

const QString kPhone = QStringLiteral("13912345678");
const QString kOther = QStringLiteral("13800000000");

struct RememberedLoginTest : ::testing::Test
{
    test::TemporarySettings store;
    test::FakeKeyring keyring;
    test::LogCapture log;
    RememberedLogin remembered;

    QStringList sessionLines() const { return log.linesOf("orvandel.session"); }
};

} // namespace

TEST_F(RememberedLoginTest, SavingPutsThePasswordInTheKeyringOrTheFile)
{
    struct Case
    {
        const char* name;
        bool keyringAnswers;
        bool remember;
        RememberedCredentials fileBefore;
        Secrets keyringBefore;
        RememberedCredentials fileAfter;
        Secrets keyringAfter;
        int logLines;
    } cases[] = {
        {"kept in the keyring", true, true, {}, {}, {kPhone, {}}, {{kPhone, "new"}}, 0},
        {"no keyring: kept in the file", false, true, {}, {}, {kPhone, "new"}, {}, 1},
        {"a password left in the file is blanked",
         true,
         true,
         {kPhone, "old"},
         {},
         {kPhone, {}},
         {{kPhone, "new"}},
         1},
        {"no keyring: the file's password is replaced",
         false,
         true,
         {kPhone, "old"},
         {},
         {kPhone, "new"},
         {},
         1},
        {"another account leaves the keyring",
         true,
         true,
         {kOther, {}},
         {{kOther, "his"}},
         {kPhone, {}},
         {{kPhone, "new"}},
         0},
        {"unticked: gone from both", true, false, {kPhone, {}}, {{kPhone, "old"}}, {}, {}, 0},
        {"unticked without a keyring: the file is emptied", false, false, {kPhone, "old"}, {}, {}, {}, 1},
    };
    for (const Case& c : cases) {
        SaveRememberedCredentials(c.fileBefore.phone, c.fileBefore.password, true);
        keyring.available = c.keyringAnswers;
        keyring.secrets = c.keyringBefore;
        test::LogCapture caseLog;
        RememberedLogin login;
        login.save(kPhone, QStringLiteral("new"), c.remember);
        keyring.answer();
        const RememberedCredentials file = LoadRememberedCredentials();
        EXPECT_EQ(file.phone, c.fileAfter.phone) << c.name;
        EXPECT_EQ(file.password, c.fileAfter.password) << c.name;
        EXPECT_EQ(keyring.secrets, c.keyringAfter) << c.name;
        EXPECT_EQ(caseLog.linesOf("orvandel.session").size(), c.logLines) << c.name;
    }
}

TEST_F(RememberedLoginTest, UntickedWithNothingRememberedAsksNoKeyring)
{
    remembered.save(kPhone, QStringLiteral("pass"), false);
    EXPECT_TRUE(keyring.calls.isEmpty());
}

TEST_F(RememberedLoginTest, TheFileKeepsItsPasswordUntilTheKeyringConfirms)
{
    SaveRememberedCredentials(kPhone, QStringLiteral("old"), true);
    remembered.save(kPhone, QStringLiteral("new"), true);
    EXPECT_EQ(LoadRememberedCredentials().password, QStringLiteral("old"));
    EXPECT_EQ(keyring.calls, QStringList{QStringLiteral("write 13912345678")});
    keyring.answer();
    EXPECT_TRUE(LoadRememberedCredentials().password.isEmpty());
    EXPECT_EQ(keyring.secrets.value(kPhone), QStringLiteral("new"));
}

TEST_F(RememberedLoginTest, LoadingReadsTheKeyringOrMovesTheFilesPasswordIntoIt)
{
    struct Case
    {
        const char* name;
        bool keyringAnswers;
        RememberedCredentials file;
        Secrets keyringBefore;
        QStringList calls;
        std::optional<QString> found; // handed over when the keyring answered
        QString fileAfter;            // the file's password afterwards
        Secrets keyringAfter;
        int logLines;
    } cases[] = {
        {"nothing remembered", true, {}, {}, {}, std::nullopt, {}, {}, 0},
        {"in the keyring",
         true,
         {kPhone, {}},
         {{kPhone, "kept"}},
         {"read 13912345678"},
         "kept",
         {},
         {{kPhone, "kept"}},
         0},
        {"not in the keyring", true, {kPhone, {}}, {}, {"read 13912345678"}, std::nullopt, {}, {}, 0},
        {"no keyring", false, {kPhone, {}}, {}, {"read 13912345678"}, std::nullopt, {}, {}, 1},
        {"old file moved",
         true,
         {kPhone, "plain"},
         {},
         {"write 13912345678"},
         std::nullopt,
         {},
         {{kPhone, "plain"}},
         1},
        {"old file, no keyring",
         false,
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
        keyring.available = c.keyringAnswers;
        keyring.secrets = c.keyringBefore;
        keyring.calls.clear();
        test::LogCapture caseLog;
        RememberedLogin login;
        QObject dialog;
        std::optional<QString> found;
        const RememberedCredentials shown = login.load(&dialog, [&](const QString& p) { found = p; });
        // The file's values at once; the keyring's only when it answers.
        EXPECT_EQ(shown.phone, c.file.phone) << c.name;
        EXPECT_EQ(shown.password, c.file.password) << c.name;
        EXPECT_FALSE(found) << c.name;
        EXPECT_EQ(keyring.calls, c.calls) << c.name;
        keyring.answer();
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(LoadRememberedCredentials().password, c.fileAfter) << c.name;
        EXPECT_EQ(LoadRememberedCredentials().phone, c.file.phone) << c.name;
        EXPECT_EQ(keyring.secrets, c.keyringAfter) << c.name;
        EXPECT_EQ(caseLog.linesOf("orvandel.session").size(), c.logLines) << c.name;
    }
}

TEST_F(RememberedLoginTest, AReadForAReceiverThatIsGoneIsDropped)
{
    SaveRememberedCredentials(kPhone, QString(), true);
    keyring.secrets.insert(kPhone, QStringLiteral("kept"));
    bool called = false;
    {
        QObject dialog;
        remembered.load(&dialog, [&](const QString&) { called = true; });
    }
    EXPECT_EQ(keyring.answer(), 1);
    EXPECT_FALSE(called);
}

TEST_F(RememberedLoginTest, AMissingKeyringIsMentionedOncePerRunAndNeverThePassword)
{
    keyring.available = false;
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
    for (const QString& line : log.lines())
        for (const char* secret : {"plain-1", "typed-2", "typed-3"})
            EXPECT_FALSE(line.contains(QString::fromLatin1(secret))) << line.toStdString();
}

TEST_F(RememberedLoginTest, AnAnswerForAnAccountNoLongerRememberedChangesNothing)
{
    // The first login's write is answered after a second login remembered another account.
    keyring.available = false;
    remembered.save(kPhone, QStringLiteral("first"), true);
    SaveRememberedCredentials(kOther, QStringLiteral("second"), true);
    keyring.answer();
    EXPECT_EQ(LoadRememberedCredentials().phone, kOther);
    EXPECT_EQ(LoadRememberedCredentials().password, QStringLiteral("second"));
}
