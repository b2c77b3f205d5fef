// The remembered password against the desktop's real keyring service. SecretService.* run in a
// private D-Bus session with an unlocked GNOME Keyring; LockedSecretService.* with one that the
// test locks, where no unlock prompt can be shown; StalledSecretService.* with a Secret Service
// that never answers; NoSecretService.* where there is none: a private session without one, and
// no session bus at all (tests/session/CMakeLists.txt).
#include "account/LoginDialog.h"
#include "platform/keyring/Keyring.h"
#include "session/RememberedLogin.h"
#include "session/Session.h"
#include "settings/AlertSettings.h"
#include "testing/AwaitReplies.h"
#include "testing/Controls.h"
#include "testing/FakeClock.h"
#include "testing/FakeTransport.h"
#include "testing/LogCapture.h"
#include "testing/MessageRecorder.h"
#include "testing/TestEnvironment.h"

#include <QCheckBox>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace orvandel;
using namespace orvandel::session;
using orvandel::account::LoginDialog;
using platform::KeyringAnswer;
using Status = platform::KeyringAnswer::Status;

namespace {

const QString kPhone = QStringLiteral("13912345678");
const QDateTime kLocalNow(QDate(2026, 12, 11), QTime(10, 0, 0));
// Long enough for a keyring on a busy machine, and for one that does not answer at all to be
// given up; the waits end as soon as the answer is in.
constexpr int kPatienceMs = 30000;
static_assert(kPatienceMs > std::chrono::milliseconds(platform::kKeyringAnswerTimeout +
                                                      platform::kKeyringBusQuestionTimeout)
                                .count());

enum class Call
{
    Read,
    Write,
    Remove
};

// One call to the keyring in use, and its answer once it has come.
KeyringAnswer Ask(Call call, const QString& account, const QString& secret = {})
{
    QObject receiver;
    std::optional<KeyringAnswer> answer;
    auto done = [&answer](const KeyringAnswer& a) { answer = a; };
    platform::Keyring& keyring = platform::Keyring::current();
    switch (call) {
    case Call::Read:
        keyring.read(account, &receiver, done);
        break;
    case Call::Write:
        keyring.write(account, secret, &receiver, done);
        break;
    case Call::Remove:
        keyring.remove(account, &receiver, done);
        break;
    }
    EXPECT_FALSE(answer) << "answered before the call returned";
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, kPatienceMs))
        << "the keyring never answered";
    return answer.value_or(KeyringAnswer{Status::Failed, {}, QStringLiteral("no answer")});
}

// What the Secret Service itself holds for the account under the service name "orvandel", as
// the desktop's own tool reads it.
QString LookUpWithSecretTool(const QString& account)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("server"),
                                               QStringLiteral("orvandel"), QStringLiteral("user"), account});
    EXPECT_TRUE(tool.waitForFinished(kPatienceMs));
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QByteArray SettingsFileBytes(const test::TemporarySettings& store)
{
    QFile file(store.path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under the private session's home (the keyring's files, the settings file, the
// temporary folders) that holds `text`.
QStringList FilesHolding(const QByteArray& text)
{
    // Only ever the fresh home of tests/support/private-session.sh, never a user's own.
    if (!qEnvironmentVariableIsSet("ORVANDEL_TEST_PRIVATE_BUS")) {
        ADD_FAILURE() << "not in a private session";
        return {};
    }
    QStringList holding;
    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            holding << file.fileName();
    }
    return holding;
}

// Locks every collection of the Secret Service on the private session's bus, as a desktop
// does when the screen locks or the user locks the keyring.
void LockTheKeyring()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QStringLiteral("org.freedesktop.secrets");
    const QString path = QStringLiteral("/org/freedesktop/secrets");
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Service") << QStringLiteral("Collections");
    const QDBusMessage collections = bus.call(get, QDBus::Block, kPatienceMs);
    ASSERT_EQ(collections.type(), QDBusMessage::ReplyMessage) << collections.errorMessage().toStdString();
    QList<QDBusObjectPath> paths;
    collections.arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>() >> paths;
    ASSERT_FALSE(paths.isEmpty());
    QDBusMessage lock = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
    lock << QVariant::fromValue(paths);
    const QDBusMessage locked = bus.call(lock, QDBus::Block, kPatienceMs);
    ASSERT_EQ(locked.type(), QDBusMessage::ReplyMessage) << locked.errorMessage().toStdString();
}

// The login dialog against a fake service, with the desktop's real keyring.
struct RealKeyringLogin : ::testing::Test
{
    RealKeyringLogin()
    {
        transport.answer(protocol::RequestCode::Login, R"({"zt":0,"currtime":"2026-12-11 10:00:30"})");
    }

    // Logs in through a fresh dialog with 记住密码 as given, typing both fields.
    void logIn(const QString& password, bool remember)
    {
        LoginDialog dialog(session);
        dialog.show();
        auto* account = test::Control<QLineEdit>(&dialog, "ed_phone");
        auto* secret = test::Control<QLineEdit>(&dialog, "ed_psw");
        account->clear();
        secret->clear();
        QTest::keyClicks(account, kPhone);
        QTest::keyClicks(secret, password);
        test::Control<QCheckBox>(&dialog, "chk_pass")->setChecked(remember);
        QTest::keyClick(secret, Qt::Key_Return);
        test::AwaitReplies(transport);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }

    // `readFailsAtOnce`: the next start's read fails before the test ends.
    void logInAgainstAFailingKeyring(const QString& why, bool readFailsAtOnce);

    test::TemporarySettings store;
    test::MessageRecorder boxes;
    test::FakeClock clock{kLocalNow};
    test::FakeTransport transport;
    settings::AlertSettings alerts;
    Session session{transport, alerts};
};

} // namespace

// ---- with an unlocked keyring ----

TEST(SecretService, KeepsFindsAndRemovesAPasswordUnderTheAccount)
{
    const QString secret = QStringLiteral("pa ss=密码/?");
    EXPECT_EQ(Ask(Call::Read, kPhone).status, Status::NotFound);
    ASSERT_EQ(Ask(Call::Write, kPhone, secret).status, Status::Done);
    EXPECT_EQ(LookUpWithSecretTool(kPhone), secret);

    const KeyringAnswer read = Ask(Call::Read, kPhone);
    EXPECT_EQ(read.status, Status::Done);
    EXPECT_EQ(read.secret, secret);
    EXPECT_EQ(Ask(Call::Read, QStringLiteral("13800000000")).status, Status::NotFound);

    EXPECT_EQ(Ask(Call::Remove, kPhone).status, Status::Done);
    EXPECT_EQ(Ask(Call::Read, kPhone).status, Status::NotFound);
    EXPECT_TRUE(LookUpWithSecretTool(kPhone).isEmpty());
    // Removing what is not there is no failure.
    EXPECT_EQ(Ask(Call::Remove, kPhone).status, Status::Done);
}

TEST_F(RealKeyringLogin, SecretServiceKeepsTheLoginAndTheNextStartNeedsOnlyReturn)
{
    test::LogCapture log;
    logIn(QStringLiteral("demo123"), true);
    // The keyring answers in order: this read comes after the login's write.
    EXPECT_EQ(Ask(Call::Read, kPhone).secret, QStringLiteral("demo123"));
    EXPECT_EQ(LookUpWithSecretTool(kPhone), QStringLiteral("demo123"));
    EXPECT_EQ(LoadRememberedCredentials().phone, kPhone);
    EXPECT_TRUE(LoadRememberedCredentials().password.isEmpty());
    EXPECT_FALSE(SettingsFileBytes(store).contains("demo123"));
    EXPECT_EQ(FilesHolding("demo123"), QStringList());

    // The next start: a new session fills the field when the keyring answers.
    Session next{transport, alerts};
    LoginDialog dialog(next);
    dialog.show();
    auto* password = test::Control<QLineEdit>(&dialog, "ed_psw");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !password->text().isEmpty(); }, kPatienceMs));
    EXPECT_EQ(password->text(), QStringLiteral("demo123"));
    EXPECT_TRUE(test::Control<QCheckBox>(&dialog, "chk_pass")->isChecked());
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    test::AwaitReplies(transport);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(next.account().password.matches(QStringLiteral("demo123")));
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("demo123"))) << line.toStdString();

    // Unticked, the next login forgets it in the keyring too.
    logIn(QStringLiteral("demo123"), false);
    EXPECT_EQ(Ask(Call::Read, kPhone).status, Status::NotFound);
    EXPECT_TRUE(LookUpWithSecretTool(kPhone).isEmpty());
    EXPECT_TRUE(LoadRememberedCredentials().phone.isEmpty());
}

TEST_F(RealKeyringLogin, SecretServiceTakesOverAnOldSettingsFilesPassword)
{
    SaveRememberedCredentials(kPhone, QStringLiteral("old-plain"), true);
    test::LogCapture log;
    LoginDialog dialog(session);
    // The file's password shows at once; it leaves the file once the keyring holds it.
    EXPECT_EQ(test::Control<QLineEdit>(&dialog, "ed_psw")->text(), QStringLiteral("old-plain"));
    ASSERT_TRUE(QTest::qWaitFor([] { return LoadRememberedCredentials().password.isEmpty(); }, kPatienceMs));
    EXPECT_EQ(LookUpWithSecretTool(kPhone), QStringLiteral("old-plain"));
    EXPECT_EQ(LoadRememberedCredentials().phone, kPhone);
    EXPECT_FALSE(SettingsFileBytes(store).contains("old-plain"));
    EXPECT_EQ(log.linesOf("orvandel.session").size(), 1);
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("old-plain"))) << line.toStdString();
    EXPECT_EQ(Ask(Call::Remove, kPhone).status, Status::Done);
}

// ---- with a keyring that is there but fails: locked without a prompt, or stalled ----

namespace {

// Each call at once, then their answers, in the order of the calls, so that a keyring that
// does not answer is waited for once.
std::vector<KeyringAnswer> AskEach(const QString& secret)
{
    QObject receiver;
    std::vector<KeyringAnswer> answers;
    auto done = [&answers](const KeyringAnswer& a) { answers.push_back(a); };
    platform::Keyring& keyring = platform::Keyring::current();
    keyring.read(kPhone, &receiver, done);
    keyring.write(kPhone, secret, &receiver, done);
    keyring.remove(kPhone, &receiver, done);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answers.size() == 3; }, kPatienceMs))
        << "the keyring never answered";
    return answers;
}

} // namespace

TEST(LockedSecretService, EveryCallFailsAndNoneSaysThereIsNoKeyring)
{
    // The keyring already holds a password for the account when it is locked: the read must not
    // take the locked item for none, nor the removal say it is gone.
    ASSERT_EQ(Ask(Call::Write, kPhone, QStringLiteral("kept-before")).status, Status::Done);
    LockTheKeyring();
    const std::vector<KeyringAnswer> answers = AskEach(QStringLiteral("Zq7-failed"));
    ASSERT_EQ(answers.size(), 3u);
    for (const KeyringAnswer& answer : answers) {
        EXPECT_EQ(answer.status, Status::Failed) << answer.reason.toStdString();
        EXPECT_TRUE(answer.reason.contains(QStringLiteral("locked"))) << answer.reason.toStdString();
        EXPECT_FALSE(answer.reason.contains(QStringLiteral("Zq7-failed"))) << answer.reason.toStdString();
        EXPECT_TRUE(answer.secret.isEmpty());
    }
    // What it never held it still says so of.
    EXPECT_EQ(Ask(Call::Read, QStringLiteral("13800000000")).status, Status::NotFound);
    EXPECT_EQ(Ask(Call::Remove, QStringLiteral("13800000000")).status, Status::Done);
}

TEST(StalledSecretService, EveryCallFailsOnceTheWaitIsOver)
{
    const QString why = QStringLiteral("no answer within %1 s").arg(platform::kKeyringAnswerTimeout.count());
    const std::vector<KeyringAnswer> answers = AskEach(QStringLiteral("Zq7-failed"));
    ASSERT_EQ(answers.size(), 3u);
    for (const KeyringAnswer& answer : answers) {
        EXPECT_EQ(answer.status, Status::Failed) << answer.reason.toStdString();
        EXPECT_EQ(answer.reason, why);
    }
}

// A login with 记住密码 ticked against a keyring that fails, after an earlier run left a plain
// copy in the settings file: the account is remembered, the password nowhere in a file, and the
// log says why; the next start shows the account with an empty password field.
void RealKeyringLogin::logInAgainstAFailingKeyring(const QString& why, bool readFailsAtOnce)
{
    const QString old = QStringLiteral("Old7-plain");
    const QString typed = QStringLiteral("Typed7-new");
    SaveRememberedCredentials(kPhone, old, true);
    test::LogCapture log;
    auto saidWhy = [&] {
        return log.linesOf("orvandel.session").filter(QStringLiteral("failed to keep the password")).size();
    };
    logIn(typed, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saidWhy() == 1; }, kPatienceMs));
    const QString line =
        log.linesOf("orvandel.session").filter(QStringLiteral("failed to keep the password")).first();
    EXPECT_TRUE(line.contains(why, Qt::CaseInsensitive)) << line.toStdString();
    EXPECT_EQ(LoadRememberedCredentials().phone, kPhone);
    EXPECT_TRUE(LoadRememberedCredentials().password.isEmpty());
    for (const QString& secret : {old, typed}) {
        EXPECT_EQ(FilesHolding(secret.toUtf8()), QStringList()) << secret.toStdString();
        for (const QString& line : log.lines())
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    }

    // The next start has only the account to show; the keyring's failure to give the password
    // only goes to the log.
    Session next{transport, alerts};
    LoginDialog dialog(next);
    EXPECT_EQ(test::Control<QLineEdit>(&dialog, "ed_phone")->text(), kPhone);
    EXPECT_TRUE(test::Control<QCheckBox>(&dialog, "chk_pass")->isChecked());
    if (readFailsAtOnce) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !log.linesOf("orvandel.session").filter(QStringLiteral("failed to give")).isEmpty();
            },
            kPatienceMs));
    }
    EXPECT_TRUE(test::Control<QLineEdit>(&dialog, "ed_psw")->text().isEmpty());
}

TEST_F(RealKeyringLogin, LockedSecretServiceRemembersTheAccountWithoutThePassword)
{
    // The keyring even holds the same password already.
    ASSERT_EQ(Ask(Call::Write, kPhone, QStringLiteral("Typed7-new")).status, Status::Done);
    LockTheKeyring();
    logInAgainstAFailingKeyring(QStringLiteral("locked"), true);
}

TEST_F(RealKeyringLogin, StalledSecretServiceRemembersTheAccountWithoutThePassword)
{
    logInAgainstAFailingKeyring(QStringLiteral("no answer within"), false);
}

// ---- where there is no keyring at all ----

TEST(NoSecretService, EveryCallAnswersNoKeyringWithAReason)
{
    for (const Call call : {Call::Read, Call::Write, Call::Remove}) {
        const KeyringAnswer answer = Ask(call, kPhone, QStringLiteral("Zq7-written"));
        EXPECT_EQ(answer.status, Status::NoKeyring) << int(call);
        EXPECT_FALSE(answer.reason.isEmpty()) << int(call);
        EXPECT_FALSE(answer.reason.contains(QStringLiteral("Zq7-written"))) << answer.reason.toStdString();
    }
}

TEST_F(RealKeyringLogin, NoSecretServiceLeavesTheLoginInTheSettingsFileAsBefore)
{
    test::LogCapture log;
    logIn(QStringLiteral("demo123"), true);
    ASSERT_TRUE(QTest::qWaitFor([] { return !LoadRememberedCredentials().password.isEmpty(); }, kPatienceMs));
    EXPECT_EQ(LoadRememberedCredentials().phone, kPhone);
    EXPECT_EQ(LoadRememberedCredentials().password, QStringLiteral("demo123"));

    // The next start shows both at once; the attempt to move the password changes nothing.
    Session next{transport, alerts};
    {
        LoginDialog dialog(next);
        EXPECT_EQ(test::Control<QLineEdit>(&dialog, "ed_psw")->text(), QStringLiteral("demo123"));
        EXPECT_TRUE(test::Control<QCheckBox>(&dialog, "chk_pass")->isChecked());
    }
    // Said once per run: the first session when it fell back, the second when it tried to move it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return log.linesOf("orvandel.session").filter(QStringLiteral("keyring")).size() == 2; },
        kPatienceMs));
    EXPECT_EQ(LoadRememberedCredentials().password, QStringLiteral("demo123"));
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("demo123"))) << line.toStdString();

    logIn(QStringLiteral("demo123"), false);
    EXPECT_TRUE(LoadRememberedCredentials().phone.isEmpty());
    EXPECT_TRUE(LoadRememberedCredentials().password.isEmpty());
    // The removal that went with it has been answered by the time this read is.
    EXPECT_EQ(Ask(Call::Read, kPhone).status, Status::NoKeyring);
    EXPECT_EQ(log.linesOf("orvandel.session").filter(QStringLiteral("keyring")).size(), 2);
}
