/*
 * Drives the login dialog through its widgets and checks what it sends, what it shows and what it
 * keeps. LoginTest connects a Session to a fake transport, a fake clock, a fake keyring and
 * recorders for message boxes and opened web addresses. Each test types into the named controls,
 * then reads the transport's envelopes, the recorded boxes, the session's account and the
 * remembered credentials. The parameterised fixtures derive from LoginTest and take their rows
 * from a table function, while LoginOverHttpTest swaps in the real HTTP transport aimed at a
 * scripted loopback server. Keyring replies wait until a test calls answer(), which lets a test
 * order typing, closing and login against that reply.
 */
#include "account/LoginDialog.h"
#include "protocol/FormEncoding.h"
#include "protocol/Gbk.h"
#include "protocol/TextEncoders.h"
#include "protocol/http/HttpTransport.h"
#include "session/Session.h"
#include "settings/AlertSettings.h"
#include "testing/AwaitReplies.h"
#include "testing/CaseNames.h"
#include "testing/Controls.h"
#include "testing/DesktopRecorder.h"
#include "testing/FakeClock.h"
#include "testing/FakeKeyring.h"
#include "testing/FakeTransport.h"
#include "testing/LogCapture.h"
#include "testing/MessageRecorder.h"
#include "testing/ScriptedHttpServer.h"
#include "testing/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace orvandel;
using namespace orvandel::session;
using namespace orvandel::account;
using orvandel::protocol::RequestCode;
using orvandel::protocol::RequestEnvelope;
using orvandel::test::ScriptedHttpServer;

namespace {

// The fixed local time the fake clock reports; every server time in a reply is measured against
// it.
const QDateTime kLocalNow(QDate(2026, 12, 11), QTime(10, 0, 0));
// A success reply whose server time is 30 seconds after kLocalNow, well inside the 180-second
// boundary the time-notice test pins, so it raises no box.
const QByteArray kAccepted = R"({"zt":0,"currtime":"2026-12-11 10:00:30"})";

// These helpers find controls by object name, so the dialog must keep these names for the tests to
// reach its widgets.
QLineEdit* phoneEdit(const QWidget* d)
{
    return test::Control<QLineEdit>(d, "ed_phone");
}
QLineEdit* passwordEdit(const QWidget* d)
{
    return test::Control<QLineEdit>(d, "ed_psw");
}
QCheckBox* rememberBox(const QWidget* d)
{
    return test::Control<QCheckBox>(d, "chk_pass");
}
QPushButton* button(const QWidget* d, const char* name)
{
    return test::Control<QPushButton>(d, name);
}
QLabel* label(const QWidget* d, const char* name)
{
    return test::Control<QLabel>(d, name);
}
QLabel* hintLine(const QWidget* d)
{
    return label(d, "lbl_hint");
}

// Types both fields afresh and presses Enter in the password field.
void login(LoginDialog& dialog, const QString& account, const QString& password)
{
    // Clearing first matters because keyClicks appends: a field prefilled from remembered
    // credentials would otherwise send the old text followed by the new.
    phoneEdit(&dialog)->clear();
    passwordEdit(&dialog)->clear();
    QTest::keyClicks(phoneEdit(&dialog), account);
    QTest::keyClicks(passwordEdit(&dialog), password);
    // Return is pressed in the password field, where it submits; the account-field test shows
    // Return there does not.
    QTest::keyClick(passwordEdit(&dialog), Qt::Key_Return);
    // Waits for the dialog to settle, so the reply has been handled before the caller checks
    // anything.
    test::AwaitIdle(&dialog);
}

// A login dialog against a scripted service, with a fake clock, recorded message boxes and
// recorded web addresses, on a desktop where no keyring answers unless a test says so.
struct LoginTest : ::testing::Test
{
    // Every test starts with an accepted login and no keyring; a test that needs something else
    // overrides these before it builds the dialog.
    LoginTest()
    {
        transport.answer(RequestCode::Login, kAccepted);
        keyring.state = test::FakeKeyring::State::Absent;
    }

    // Settings go to a temporary store, so remembered credentials from one test never reach
    // another.
    test::TemporarySettings store;
    test::FakeKeyring keyring;
    test::MessageRecorder boxes;
    test::FakeClock clock{kLocalNow};
    test::DesktopRecorder desktop;
    test::FakeTransport transport;
    settings::AlertSettings alerts;
    // Session is built from transport and alerts, which are declared above it so they are
    // constructed before it and destroyed after it.
    Session session{transport, alerts};
};

} // namespace

TEST_F(LoginTest, CreationShowsVersionCaptionAndEmptyFieldsOnAFirstRun)
{
    LoginDialog dialog(session);
    // Pins the fixed window size, the version caption and the title, and LoginCaption must return
    // the same title the dialog sets.
    EXPECT_EQ(dialog.size(), QSize(406, 283));
    EXPECT_EQ(label(&dialog, "lbl_version")->text(), QStringLiteral("版本：1.8.1"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Orvandel 官网：") + QString::fromLatin1(kHomePage));
    EXPECT_EQ(LoginCaption(), dialog.windowTitle());
    EXPECT_TRUE(phoneEdit(&dialog)->text().isEmpty());
    EXPECT_TRUE(passwordEdit(&dialog)->text().isEmpty());
    EXPECT_FALSE(rememberBox(&dialog)->isChecked());
    // Both fields take at most 12 characters, one more than the 11-digit numbers used throughout.
    EXPECT_EQ(phoneEdit(&dialog)->maxLength(), 12);
    EXPECT_EQ(passwordEdit(&dialog)->maxLength(), 12);
    EXPECT_EQ(passwordEdit(&dialog)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(button(&dialog, "okbtn")->text(), QStringLiteral("确 定"));
    EXPECT_EQ(button(&dialog, "btn_reg")->text(), QStringLiteral("<注册新用户>"));
    const QString notice = label(&dialog, "lbl1")->text();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("* 服务提醒：")));
    EXPECT_TRUE(notice.endsWith(QStringLiteral("\n若您不同意本软件的服务，请立即卸载删除本软件；")));
    EXPECT_TRUE(dialog.font().families().contains(QStringLiteral("宋体")));
    EXPECT_EQ(dialog.font().pixelSize(), 12);
    // Creating the dialog alone leaves the session's account empty.
    EXPECT_TRUE(session.account().phone.isEmpty());
}

TEST_F(LoginTest, RememberedCredentialsFillTheFields)
{
    // With the remember flag set, the next dialog comes up with both fields filled and the box
    // ticked.
    SaveRememberedCredentials(QStringLiteral("13912345678"), QStringLiteral("secret"), true);
    LoginDialog dialog(session);
    EXPECT_EQ(phoneEdit(&dialog)->text(), QStringLiteral("13912345678"));
    EXPECT_EQ(passwordEdit(&dialog)->text(), QStringLiteral("secret"));
    EXPECT_TRUE(rememberBox(&dialog)->isChecked());
}

TEST_F(LoginTest, SuccessfulLoginByEnterSendsTheRequestAndFillsTheSession)
{
    LoginDialog dialog(session);
    dialog.show();
    QSignalSpy finished(&dialog, &QDialog::finished);
    rememberBox(&dialog)->setChecked(true);
    // The password holds a slash and a question mark, which form encoding must escape, and it is
    // compared in its Base64 form.
    login(dialog, QStringLiteral("13912345678"), QStringLiteral("ab/c?"));

    // Exactly one envelope: each press sends a single login request.
    ASSERT_EQ(transport.envelopes.size(), 1);
    const RequestEnvelope& request = transport.envelopes.last();
    EXPECT_EQ(request.code(), RequestCode::Login);
    EXPECT_EQ(request.value("phone"), QStringLiteral("13912345678"));
    // The password travels Base64-encoded, never as typed.
    EXPECT_EQ(request.value("psw"), protocol::Base64Encode(QStringLiteral("ab/c?")));
    EXPECT_EQ(request.value("sn"), protocol::DeviceId());
    EXPECT_EQ(request.value("ver"), QStringLiteral("1.8.1"));
    const QString json = request.serialize();
    // The serialised request must start with f set to 1 followed by phone, and the remaining keys
    // must come in the order phone, psw, sn, ver, checked pair by pair.
    EXPECT_TRUE(json.startsWith(QStringLiteral(R"({"f":1,"phone":"13912345678",)"))) << json.toStdString();
    EXPECT_LT(json.indexOf("\"phone\""), json.indexOf("\"psw\""));
    EXPECT_LT(json.indexOf("\"psw\""), json.indexOf("\"sn\""));
    EXPECT_LT(json.indexOf("\"sn\""), json.indexOf("\"ver\""));

    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(session.account().phone, QStringLiteral("13912345678"));
    EXPECT_TRUE(session.account().password.matches(QStringLiteral("ab/c?")));
    // A success whose server time is within tolerance shows no message box.
    EXPECT_TRUE(boxes.entries.isEmpty());
    // Without a keyring, the password goes to the settings file once the keyring has said no.
    keyring.answer();
    // The load comes after answer(), so the fallback write to the settings file has already
    // happened.
    const RememberedCredentials kept = LoadRememberedCredentials();
    EXPECT_EQ(kept.phone, QStringLiteral("13912345678"));
    EXPECT_EQ(kept.password, QStringLiteral("ab/c?"));
}

// A trailing blank is kept end to end: in the request, in the session and in the remembered
// account. A leading blank, by contrast, is refused by the local check below.
TEST_F(LoginTest, AccountWithTrailingBlankIsSentRememberedAndKeptWithIt)
{
    LoginDialog dialog(session);
    rememberBox(&dialog)->setChecked(true);
    login(dialog, QStringLiteral("13912345678 "), QStringLiteral("pass"));
    ASSERT_EQ(transport.envelopes.size(), 1);
    EXPECT_EQ(transport.envelopes.last().value("phone"), QStringLiteral("13912345678 "));
    EXPECT_EQ(session.account().phone, QStringLiteral("13912345678 "));
    EXPECT_EQ(LoadRememberedCredentials().phone, QStringLiteral("13912345678 "));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

namespace {

// One row of the local check table: the typed account and password, and the info box text expected
// in place of a request.
struct LocalCheckCase
{
    const char* name;
    QString account;
    QString password;
    QString message;
};

// The first three rows fail the account check and share one message. The last two fail the
// password length check, which needs at least three characters, and share another.
std::vector<LocalCheckCase> LocalCheckRows()
{
    return {
        {"leading blank", QStringLiteral(" 13912345678"), QStringLiteral("pass"),
         QStringLiteral("请重新输入账号(手机号)")},
        {"not a mobile number", QStringLiteral("12912345678"), QStringLiteral("pass"),
         QStringLiteral("请重新输入账号(手机号)")},
        {"a letter among the digits", QStringLiteral("1391234a678"), QStringLiteral("pass"),
         QStringLiteral("请重新输入账号(手机号)")},
        {"two characters", QStringLiteral("13912345678"), QStringLiteral("ab"),
         QStringLiteral("密码不足3位")},
        {"no password", QStringLiteral("13912345678"), QString(), QStringLiteral("密码不足3位")},
    };
}

// Combines the LoginTest fixture with one row of LocalCheckRows as its parameter.
struct LocalCheck : LoginTest, ::testing::WithParamInterface<LocalCheckCase>
{
};

} // namespace

// A locally rejected input shows exactly one info box and sends nothing.
TEST_P(LocalCheck, SendsNothing)
{
    const LocalCheckCase& c = GetParam();
    LoginDialog dialog(session);
    login(dialog, c.account, c.password);
    ASSERT_EQ(boxes.entries.size(), 1);
    EXPECT_EQ(boxes.entries[0].kind, QStringLiteral("info"));
    EXPECT_EQ(boxes.entries[0].text, c.message);
    EXPECT_TRUE(transport.envelopes.isEmpty());
}

// CaseName turns each row's name into the generated test name.
INSTANTIATE_TEST_SUITE_P(LoginTest, LocalCheck, ::testing::ValuesIn(LocalCheckRows()),
                         orvandel::test::CaseName());

// Three characters is the shortest accepted password, the boundary next to the two-character row
// that is refused.
TEST_F(LoginTest, ThreeCharactersOfPasswordAreEnough)
{
    LoginDialog dialog(session);
    login(dialog, QStringLiteral("13912345678"), QStringLiteral("abc"));
    EXPECT_EQ(transport.envelopes.size(), 1);
}

TEST_F(LoginTest, UntickedRememberEmptiesBothValues)
{
    // The saved credentials tick the box; unticking it before the login must clear both stored
    // values.
    SaveRememberedCredentials(QStringLiteral("13912345678"), QStringLiteral("old"), true);
    {
        LoginDialog dialog(session);
        ASSERT_TRUE(rememberBox(&dialog)->isChecked());
        rememberBox(&dialog)->setChecked(false);
        login(dialog, QStringLiteral("13912345678"), QStringLiteral("pass"));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const RememberedCredentials kept = LoadRememberedCredentials();
    EXPECT_TRUE(kept.phone.isEmpty());
    EXPECT_TRUE(kept.password.isEmpty());
    // The next start shows empty fields and an unticked box.
    LoginDialog next(session);
    EXPECT_TRUE(phoneEdit(&next)->text().isEmpty());
    EXPECT_TRUE(passwordEdit(&next)->text().isEmpty());
    EXPECT_FALSE(rememberBox(&next)->isChecked());
}

namespace {

// One retired-version row: the address sent in newver, and whether the desktop should be asked to
// open it.
struct RetiredCase
{
    const char* name;
    QByteArray newver;
    bool opens;
};

// Only the https address is opened; the file and javascript addresses are still shown in the box
// but never handed to the desktop.
std::vector<RetiredCase> RetiredRows()
{
    return {
        {"web address", "https://www.orvandel.net/down/orvandel-1.9.0.exe", true},
        {"file", "file:///etc/passwd", false},
        {"script", "javascript:alert(1)", false},
    };
}

struct RetiredVersion : LoginTest, ::testing::WithParamInterface<RetiredCase>
{
};

} // namespace

TEST_P(RetiredVersion, ShowsTheAddressOpensItAndEnds)
{
    const RetiredCase& c = GetParam();
    // Status 2 marks the running version as retired, and the reply carries newver instead of a
    // server time.
    transport.answer(RequestCode::Login, R"({"zt":2,"newver":")" + c.newver + R"("})");
    LoginDialog dialog(session);
    dialog.show();
    // The box is ticked so the later check proves that a retired-version reply remembers nothing,
    // even when asked to.
    rememberBox(&dialog)->setChecked(true);
    login(dialog, QStringLiteral("13912345678"), QStringLiteral("pass"));
    ASSERT_EQ(boxes.entries.size(), 1);
    EXPECT_EQ(boxes.entries[0].kind, QStringLiteral("plain"));
    EXPECT_EQ(boxes.entries[0].caption, QStringLiteral("Orvandel"));
    // The box text is the fixed notice, a carriage return, then the address exactly as the server
    // sent it.
    EXPECT_EQ(boxes.entries[0].text,
              QStringLiteral("发现新版本:当前版本已停用,点击确定开始下载\r") + QString::fromLatin1(c.newver));
    EXPECT_EQ(desktop.opened, c.opens ? QStringList{QString::fromLatin1(c.newver)} : QStringList{});
    // After the box the dialog hides and rejects, leaving the session's phone and password unset.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(session.account().phone.isEmpty());
    EXPECT_FALSE(session.account().password.isSet());
    EXPECT_TRUE(LoadRememberedCredentials().phone.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(LoginTest, RetiredVersion, ::testing::ValuesIn(RetiredRows()),
                         orvandel::test::CaseName());

namespace {

// One row for a status other than success or retired: the reply, plus the expected box kind and
// text, both empty when no box is expected.
struct OtherStatusCase
{
    const char* name;
    QByteArray reply;
    QString kind;
    QString message;
};

std::vector<OtherStatusCase> OtherStatusRows()
{
    // Statuses 1 and 3 raise error boxes, while 4 and 5 raise none; the row for 5 carries a server
    // time yet is still not treated as success.
    return {
        {"wrong password", R"({"zt":1})", QStringLiteral("error"),
         QStringLiteral("账号或密码错误,请更改后重试.")},
        {"frozen", R"({"zt":3})", QStringLiteral("error"), QStringLiteral("账号已冻结.")},
        {"status 4", R"({"zt":4})", QString(), QString()},
        {"status 5", R"({"zt":5,"currtime":"2026-12-11 10:00:00"})", QString(), QString()},
    };
}

struct OtherStatus : LoginTest, ::testing::WithParamInterface<OtherStatusCase>
{
};

} // namespace

TEST_P(OtherStatus, KeepsTheDialogOpen)
{
    const OtherStatusCase& c = GetParam();
    LoginDialog dialog(session);
    dialog.show();
    QSignalSpy finished(&dialog, &QDialog::finished);
    // The hint line is preset so the test can see that every one of these statuses clears it.
    hintLine(&dialog)->setText(QStringLiteral("old"));
    transport.answer(RequestCode::Login, c.reply);
    login(dialog, QStringLiteral("13912345678"), QStringLiteral("pass"));
    EXPECT_TRUE(hintLine(&dialog)->text().isEmpty());
    // An empty kind in the row means no box at all.
    if (c.kind.isEmpty()) {
        EXPECT_TRUE(boxes.entries.isEmpty());
    } else {
        ASSERT_EQ(boxes.entries.size(), 1);
        EXPECT_EQ(boxes.entries[0].kind, c.kind);
        EXPECT_EQ(boxes.entries[0].text, c.message);
    }
    // None of these statuses ends the dialog or fills the session, and nothing is remembered.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(finished.size(), 0);
    EXPECT_TRUE(session.account().phone.isEmpty());
    EXPECT_TRUE(LoadRememberedCredentials().phone.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(LoginTest, OtherStatus, ::testing::ValuesIn(OtherStatusRows()),
                         orvandel::test::CaseName());

TEST_F(LoginTest, FailedOrUnreadableRepliesOnlyChangeTheStatusLine)
{
    struct Case
    {
        const char* name;
        // False means the transport gives no reply at all for this round.
        bool answered;
        QByteArray body;
    } cases[] = {
        {"no reply", false, {}},
        {"not JSON", true, "<html>busy</html>"},
        {"JSON array", true, "[0]"},
        {"empty body", true, ""},
        // A status that is a number but no 32-bit integer must not read as success.
        {"fractional status", true, R"({"zt":2.5,"currtime":"2026-12-11 10:00:30"})"},
        {"huge status", true, R"({"zt":1e300,"currtime":"2026-12-11 10:00:30"})"},
        {"status below 32 bits", true, R"({"zt":-2147483649,"currtime":"2026-12-11 10:00:30"})"},
        {"status beyond 32 bits", true, R"({"zt":4294967296,"currtime":"2026-12-11 10:00:30"})"},
    };
    LoginDialog dialog(session);
    dialog.show();
    for (const Case& c : cases) {
        // Clearing the hint each round ensures the text checked below came from this round's
        // reply.
        hintLine(&dialog)->clear();
        if (c.answered)
            transport.answer(RequestCode::Login, c.body);
        else
            transport.silence(RequestCode::Login);
        login(dialog, QStringLiteral("13912345678"), QStringLiteral("pass"));
        // Every failure, from no reply to a status that is no 32-bit integer, ends with the same
        // hint text and no box.
        EXPECT_EQ(hintLine(&dialog)->text(), QStringLiteral("登陆异常，请稍后再试.")) << c.name;
        EXPECT_TRUE(session.account().phone.isEmpty()) << c.name;
    }
    // One request per case, eight in all, so a failed round never blocks the next press.
    EXPECT_EQ(transport.envelopes.size(), qsizetype(std::size(cases)));
    EXPECT_TRUE(boxes.entries.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(session.account().phone.isEmpty());
}

// Boundary check of the clock comparison: a difference of 179 seconds either way stays silent, and
// 180 seconds raises the notice.
TEST_F(LoginTest, TimeNoticeOnlyBeyondTwoWholeMinutes)
{
    struct Case
    {
        const char* name;
        QDateTime server;
        bool notice;
    } cases[] = {
        {"same", kLocalNow, false},
        {"2:59 ahead", kLocalNow.addSecs(179), false},
        {"3:00 ahead", kLocalNow.addSecs(180), true},
        {"2:59 behind", kLocalNow.addSecs(-179), false},
        {"3:00 behind", kLocalNow.addSecs(-180), true},
        {"a day ahead", kLocalNow.addDays(1), true},
    };
    for (const Case& c : cases) {
        // Each round starts with no boxes and an unset password, so its checks see only this
        // round's effects.
        boxes.clear();
        session.setPassword(QString());
        // The server time is kLocalNow plus the case's offset in the yyyy-MM-dd hh:mm:ss form; the
        // 3:00 ahead case, for example, sends kLocalNow plus 180 seconds.
        transport.answer(RequestCode::Login, R"({"zt":0,"currtime":")" +
                                                 c.server.toString("yyyy-MM-dd hh:mm:ss").toLatin1() +
                                                 R"("})");
        LoginDialog dialog(session);
        login(dialog, QStringLiteral("13912345678"), QStringLiteral("pass"));
        // The notice does not block the login: every case is accepted and the password is set.
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(boxes.texts(),
                  c.notice
                      ? QStringList{QStringLiteral("您电脑时间与北京时间有时差，请校正时间，否则无法查询")}
                      : QStringList{})
            << c.name;
        if (c.notice) {
            EXPECT_EQ(boxes.entries[0].kind, QStringLiteral("info")) << c.name;
        }
        EXPECT_TRUE(session.account().password.matches(QStringLiteral("pass"))) << c.name;
    }
}

TEST_F(LoginTest, MalformedServerTimeStopsTheLoginWithAnErrorBox)
{
    // Each reply has status 0 but a server time that is missing, a date without a time, a word, or
    // a number instead of a string.
    const QByteArray replies[] = {
        R"({"zt":0})",
        R"({"zt":0,"currtime":"2026-12-11"})",
        R"({"zt":0,"currtime":"tomorrow"})",
        R"({"zt":0,"currtime":20261211})",
    };
    LoginDialog dialog(session);
    dialog.show();
    rememberBox(&dialog)->setChecked(true);
    QSignalSpy finished(&dialog, &QDialog::finished);
    // All four replies go to the same dialog; each ends in exactly one error box, and the dialog
    // stays open.
    for (const QByteArray& reply : replies) {
        boxes.clear();
        transport.answer(RequestCode::Login, reply);
        login(dialog, QStringLiteral("13912345678"), QStringLiteral("pass"));
        ASSERT_EQ(boxes.entries.size(), 1) << reply.constData();
        EXPECT_EQ(boxes.entries[0].kind, QStringLiteral("error"));
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(finished.size(), 0);
    // What came before the time check has already been written; the password has not.
    EXPECT_EQ(LoadRememberedCredentials().phone, QStringLiteral("13912345678"));
    EXPECT_EQ(session.account().phone, QStringLiteral("13912345678"));
    EXPECT_FALSE(session.account().password.isSet());
}

TEST_F(LoginTest, EnterInTheAccountFieldDoesNotLogIn)
{
    // Return in the account field must not submit, even with valid input in both fields.
    LoginDialog dialog(session);
    dialog.show();
    QTest::keyClicks(phoneEdit(&dialog), QStringLiteral("13912345678"));
    QTest::keyClicks(passwordEdit(&dialog), QStringLiteral("pass"));
    QTest::keyClick(phoneEdit(&dialog), Qt::Key_Return);
    EXPECT_TRUE(transport.envelopes.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(LoginTest, EscapeDoesNotEndTheProgramButTheCloseBoxDoes)
{
    LoginDialog dialog(session);
    dialog.show();
    // Escape, which closes a QDialog by default, must leave this one visible.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    // Closing through close() hides the dialog and leaves it Rejected.
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// ---- the remembered password in the desktop's keyring ----

namespace {

// The account used by every keyring test; the fake keyring's secrets are keyed by this string.
const QString kPhone = QStringLiteral("13912345678");

// The settings file as an earlier run left it: the account, and a password or none.
void rememberInFile(const QString& phone, const QString& password)
{
    // Saves with the remember flag set, so the next dialog fills the account and ticks the box; an
    // empty password leaves the file with the account only.
    SaveRememberedCredentials(phone, password, true);
}

} // namespace

TEST_F(LoginTest, KeyringPasswordFillsTheFieldWhenItAnswersAndReturnAloneLogsIn)
{
    // A keyring that answers and already holds a password for kPhone, while the file holds only
    // the account.
    keyring.state = test::FakeKeyring::State::Answers;
    keyring.secrets.insert(kPhone, QStringLiteral("kept"));
    rememberInFile(kPhone, QString());
    LoginDialog dialog(session);
    dialog.show();
    QSignalSpy finished(&dialog, &QDialog::finished);
    // The dialog is up before the keyring has answered.
    EXPECT_EQ(keyring.calls, QStringList{QStringLiteral("read 13912345678")});
    // Only the read has been issued: the account and the box come from the file, while the
    // password waits.
    EXPECT_EQ(phoneEdit(&dialog)->text(), kPhone);
    EXPECT_TRUE(passwordEdit(&dialog)->text().isEmpty());
    EXPECT_TRUE(rememberBox(&dialog)->isChecked());

    // Delivering the read fills the password field and moves focus there, so Return alone submits.
    keyring.answer();
    EXPECT_EQ(passwordEdit(&dialog)->text(), QStringLiteral("kept"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), passwordEdit(&dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    test::AwaitIdle(&dialog);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The kept password, not anything typed, went into the request.
    EXPECT_EQ(transport.envelopes.last().value("psw"), protocol::Base64Encode(QStringLiteral("kept")));
    EXPECT_TRUE(session.account().password.matches(QStringLiteral("kept")));

    // The second answer completes the write made by the login: the password stays in the keyring,
    // and the file's copy stays empty.
    keyring.answer();
    EXPECT_EQ(keyring.secrets.value(kPhone), QStringLiteral("kept"));
    EXPECT_TRUE(LoadRememberedCredentials().password.isEmpty());
}

TEST_F(LoginTest, WhatTheUserTypesBeforeTheKeyringAnswersStays)
{
    struct Case
    {
        const char* name;
        QString account;  // typed into the account field, when not empty
        QString password; // typed into the password field, when not empty
        QString shown;    // in the password field after the keyring's answer
    } cases[] = {
        {"password typed", {}, QStringLiteral("mine"), QStringLiteral("mine")},
        {"password typed and erased", {}, QStringLiteral("\b"), QString()},
        {"another account typed", QStringLiteral("13800000000"), {}, QString()},
        {"nothing typed", {}, {}, QStringLiteral("kept")},
    };
    keyring.state = test::FakeKeyring::State::Answers;
    keyring.secrets.insert(kPhone, QStringLiteral("kept"));
    rememberInFile(kPhone, QString());
    for (const Case& c : cases) {
        LoginDialog dialog(session);
        if (!c.account.isEmpty()) {
            phoneEdit(&dialog)->clear();
            QTest::keyClicks(phoneEdit(&dialog), c.account);
        }
        // The backspace row types one character and erases it, leaving the field empty but edited.
        if (c.password == QStringLiteral("\b")) {
            QTest::keyClicks(passwordEdit(&dialog), QStringLiteral("x"));
            QTest::keyClick(passwordEdit(&dialog), Qt::Key_Backspace);
        } else if (!c.password.isEmpty()) {
            QTest::keyClicks(passwordEdit(&dialog), c.password);
        }
        // Each round's dialog is destroyed at the end of its iteration, so answer() reports the
        // one read this round's dialog issued.
        EXPECT_EQ(keyring.answer(), 1) << c.name;
        EXPECT_EQ(passwordEdit(&dialog)->text(), c.shown) << c.name;
    }
}

TEST_F(LoginTest, AnAnswerAfterTheDialogHasGoneIsDropped)
{
    keyring.state = test::FakeKeyring::State::Answers;
    keyring.secrets.insert(kPhone, QStringLiteral("kept"));
    rememberInFile(kPhone, QString());
    {
        // The dialog is destroyed while its keyring read is still pending.
        LoginDialog dialog(session);
    }
    // The read is still delivered, but the session's password stays unset.
    EXPECT_EQ(keyring.answer(), 1);
    EXPECT_FALSE(session.account().password.isSet());
}

TEST_F(LoginTest, LoginKeepsThePasswordInTheKeyringAndUntickingRemovesItFromBoth)
{
    // Nothing is saved beforehand, so the keyring starts empty.
    keyring.state = test::FakeKeyring::State::Answers;
    {
        LoginDialog dialog(session);
        rememberBox(&dialog)->setChecked(true);
        login(dialog, kPhone, QStringLiteral("pass"));
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The dialog is gone; the keyring's answer still comes to the session.
    keyring.answer();
    // The keyring holds the password, the file holds only the account, and the raw file text never
    // contains the password.
    EXPECT_EQ(keyring.secrets, (QMap<QString, QString>{{kPhone, QStringLiteral("pass")}}));
    EXPECT_EQ(LoadRememberedCredentials().phone, kPhone);
    EXPECT_TRUE(LoadRememberedCredentials().password.isEmpty());
    QFile file(store.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("pass"));

    // A new dialog reads the keyring again and shows the kept password once answered.
    LoginDialog next(session);
    keyring.answer();
    ASSERT_EQ(passwordEdit(&next)->text(), QStringLiteral("pass"));
    // Unticking before this login makes the keyring remove its entry and the file forget the
    // account.
    rememberBox(&next)->setChecked(false);
    login(next, kPhone, QStringLiteral("pass"));
    ASSERT_EQ(next.result(), QDialog::Accepted);
    keyring.answer();
    EXPECT_TRUE(keyring.secrets.isEmpty());
    EXPECT_EQ(keyring.calls.last(), QStringLiteral("remove 13912345678"));
    EXPECT_TRUE(LoadRememberedCredentials().phone.isEmpty());
    EXPECT_TRUE(LoadRememberedCredentials().password.isEmpty());
}

namespace {

// One logging row: which keyring is present, whether the file already held the password, whether a
// login runs, and the expected outcome.
struct LogLineCase
{
    const char* name;
    test::FakeKeyring::State keyring;
    bool passwordInFile; // an earlier run left the password in the settings file
    bool logIn;
    int keyringLines; // lines about the keyring
    bool leftInFile;  // the password is in the settings file afterwards
};

std::vector<LogLineCase> LogLineRows()
{
    using State = test::FakeKeyring::State;
    // A failing keyring with an old copy in the file logs two keyring lines and blanks the file's
    // password. Without a login, an absent or failing keyring leaves the old copy where it is.
    return {
        {"login without a keyring", State::Absent, false, true, 1, true},
        {"login with a keyring", State::Answers, false, true, 0, false},
        {"login with a failing keyring", State::Failing, false, true, 1, false},
        {"login with a failing keyring blanks an old copy", State::Failing, true, true, 2, false},
        {"old file moved into the keyring", State::Answers, true, false, 1, false},
        {"old file, no keyring to take it", State::Absent, true, false, 1, true},
        {"old file, a failing keyring", State::Failing, true, false, 1, true},
    };
}

struct LogLines : LoginTest, ::testing::WithParamInterface<LogLineCase>
{
};

} // namespace

TEST_P(LogLines, NeverHoldThePassword)
{
    const LogLineCase& c = GetParam();
    const QString password = QStringLiteral("Zq7!pw");
    keyring.state = c.keyring;
    // The failure text contains no password, so any log line holding the password must come from
    // elsewhere.
    keyring.failure = QStringLiteral("Cannot create an item in a locked collection");
    rememberInFile(kPhone, c.passwordInFile ? password : QString());
    Session fresh{transport, alerts};
    // Lines logged from here on are captured.
    test::LogCapture log;
    {
        // The dialog is destroyed before answer(), so the keyring's reply reaches only the
        // session.
        LoginDialog dialog(fresh);
        if (c.logIn) {
            rememberBox(&dialog)->setChecked(true);
            login(dialog, kPhone, password);
            ASSERT_EQ(dialog.result(), QDialog::Accepted);
        }
    }
    keyring.answer();
    // Only session-category lines that mention the keyring are counted; the password check below
    // runs over every captured line.
    const QStringList lines = log.linesOf("orvandel.session").filter(QStringLiteral("keyring"));
    // Something was said: a keyring that is missing or failed, or a password that moved.
    EXPECT_EQ(lines.size(), c.keyringLines);
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
    // leftInFile decides whether the password remains in the file, and the account stays there in
    // every row.
    EXPECT_EQ(LoadRememberedCredentials().password, c.leftInFile ? password : QString());
    EXPECT_EQ(LoadRememberedCredentials().phone, kPhone);
}

INSTANTIATE_TEST_SUITE_P(LoginTest, LogLines, ::testing::ValuesIn(LogLineRows()), orvandel::test::CaseName());

// ---- through the real transport to a scripted server on loopback ----

namespace {

struct LoginOverHttpTest : ::testing::Test
{
    // Sets the status and body for later requests; the lock guards them against the server's
    // handler.
    void answer(int status, const QByteArray& body)
    {
        std::lock_guard lock(mutex);
        replyStatus = status;
        replyBody = body;
    }

    test::TemporarySettings store;
    test::MessageRecorder boxes;
    test::FakeClock clock{kLocalNow};
    protocol::HttpTransport transport;
    settings::AlertSettings alerts;
    Session session{transport, alerts};

    // Members are constructed in declaration order, so the mutex and the two reply fields exist
    // before the server whose handler reads them.
    std::mutex mutex;
    int replyStatus = 200;
    QByteArray replyBody = kAccepted;
    // The handler copies status and body under the lock and sends the reply outside it.
    ScriptedHttpServer server{[this](const auto&, auto& out) {
        int status;
        QByteArray body;
        {
            std::lock_guard lock(mutex);
            status = replyStatus;
            body = replyBody;
        }
        out.send(ScriptedHttpServer::reply(status, body));
    }};
    test::ScopedEnv host{"ORVANDEL_SERVICE_HOST", "127.0.0.1"};
    // Built after server because it reads the port the server bound. The closed-port case below
    // shows the transport follows a later change of this variable.
    test::ScopedEnv port{"ORVANDEL_SERVICE_PORT", QByteArray::number(server.port())};
};

} // namespace

TEST_F(LoginOverHttpTest, TheRequestOnTheWireAndAnAcceptedReply)
{
    LoginDialog dialog(session);
    dialog.show();
    login(dialog, QStringLiteral("13912345678"), QStringLiteral("ab/c?"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    // The request is a POST to /QH whose body is the form field data= holding the encoded JSON.
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/QH");
    const QByteArray body = requests[0].body;
    ASSERT_TRUE(body.startsWith("data="));
    // mid(5) skips the five characters of data=, then the form value is decoded and read as GBK
    // before parsing.
    const QString json = protocol::FromGbk(protocol::DecodeFormValue(body.mid(5)));
    const QJsonObject request = QJsonDocument::fromJson(json.toUtf8()).object();
    EXPECT_EQ(request.value("f").toInt(), 1);
    EXPECT_EQ(request.value("phone").toString(), QStringLiteral("13912345678"));
    EXPECT_EQ(request.value("psw").toString(), protocol::Base64Encode(QStringLiteral("ab/c?")));
    EXPECT_EQ(request.value("sn").toString(), protocol::DeviceId());
    EXPECT_EQ(request.value("ver").toString(), QStringLiteral("1.8.1"));
    EXPECT_LT(json.indexOf("\"phone\""), json.indexOf("\"psw\""));
    EXPECT_LT(json.indexOf("\"psw\""), json.indexOf("\"sn\""));
    EXPECT_LT(json.indexOf("\"sn\""), json.indexOf("\"ver\""));

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(session.account().phone, QStringLiteral("13912345678"));
    EXPECT_TRUE(session.account().password.matches(QStringLiteral("ab/c?")));
    EXPECT_TRUE(boxes.entries.isEmpty());
}

TEST_F(LoginOverHttpTest, ErrorStatusesAndAServiceThatIsDownOnlyChangeTheStatusLine)
{
    struct Case
    {
        const char* name;
        int status;
        QByteArray body;
    } cases[] = {
        {"500", 500, kAccepted},
        {"404", 404, "{}"},
    };
    LoginDialog dialog(session);
    dialog.show();
    for (const Case& c : cases) {
        hintLine(&dialog)->clear();
        answer(c.status, c.body);
        login(dialog, QStringLiteral("13912345678"), QStringLiteral("pass"));
        EXPECT_EQ(hintLine(&dialog)->text(), QStringLiteral("登陆异常，请稍后再试.")) << c.name;
    }
    // Both error replies came from the server: two requests.
    EXPECT_EQ(server.requests().size(), 2);

    {
        // A held TCP port that nothing answers on; the port variable points there only while this
        // block is in scope.
        const test::HeldPort closed(test::HeldPort::Kind::Tcp);
        test::ScopedEnv nowhere{"ORVANDEL_SERVICE_PORT", QByteArray::number(closed.number())};
        hintLine(&dialog)->clear();
        phoneEdit(&dialog)->setText(QStringLiteral("13912345678"));
        passwordEdit(&dialog)->setText(QStringLiteral("pass"));
        // This round clicks the confirm button instead of pressing Return.
        QTest::mouseClick(button(&dialog, "okbtn"), Qt::LeftButton);
        test::AwaitIdle(&dialog);
        EXPECT_EQ(hintLine(&dialog)->text(), QStringLiteral("登陆异常，请稍后再试."));
    }
    // Still two requests: the third never reached the scripted server.
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(boxes.entries.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(session.account().phone.isEmpty());
}

// ---- while the login's reply waits ----

namespace {

// One way of pressing submit, used both for the first press and for the repeats.
struct PressCase
{
    const char* name;
    void (*press)(LoginDialog& dialog);
};

std::vector<PressCase> PressRows()
{
    return {
        {"the confirm button", [](LoginDialog& d) { button(&d, "okbtn")->click(); }},
        {"Return in the password field",
         [](LoginDialog& d) { QTest::keyClick(passwordEdit(&d), Qt::Key_Return); }},
    };
}

struct SecondPress : LoginTest, ::testing::WithParamInterface<PressCase>
{
};

} // namespace

TEST_P(SecondPress, SendsNothingWhileTheReplyWaitsAndOnlyTheDialogIsBusy)
{
    // A second window, used to show that the busy cursor stays on the dialog alone.
    QWidget other;
    other.show();
    LoginDialog dialog(session);
    dialog.show();
    phoneEdit(&dialog)->setText(QStringLiteral("13912345678"));
    passwordEdit(&dialog)->setText(QStringLiteral("pass"));
    // Replies are held, so the login is still waiting after the press.
    transport.holdReplies();
    GetParam().press(dialog);
    ASSERT_EQ(transport.envelopes.size(), 1);
    // The busy cursor is set on the dialog itself, not as an application-wide override cursor.
    EXPECT_EQ(dialog.cursor().shape(), Qt::BusyCursor);
    EXPECT_NE(other.cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Both ways of pressing are tried again while waiting, and neither sends another request.
    for (const PressCase& again : PressRows())
        again.press(dialog);
    EXPECT_EQ(transport.envelopes.size(), 1);
    EXPECT_TRUE(dialog.isVisible());

    // Once the held reply is let through, the busy cursor goes and the login completes exactly
    // once.
    transport.releaseReplies();
    test::AwaitReplies(transport);
    EXPECT_NE(dialog.cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(session.account().phone, QStringLiteral("13912345678"));
    EXPECT_EQ(transport.envelopes.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(LoginTest, SecondPress, ::testing::ValuesIn(PressRows()),
                         orvandel::test::CaseName());

namespace {

struct LateReplyCase
{
    const char* name;
    // A row with an empty reply stands for a transport that never answers.
    QByteArray reply; // empty: no answer at all
};

std::vector<LateReplyCase> LateReplyRows()
{
    return {
        {"accepted", kAccepted},
        {"wrong password", R"({"zt":1})"},
        {"frozen", R"({"zt":3})"},
        {"retired version", R"({"zt":2,"newver":"https://www.orvandel.net/down/orvandel-1.9.0.exe"})"},
        {"no answer", {}},
        {"not JSON", "oops"},
    };
}

struct ClosedWhileWaiting : LoginTest, ::testing::WithParamInterface<LateReplyCase>
{
};

} // namespace

// Closing the dialog abandons the login: the reply that comes afterwards, whatever it says, shows
// nothing, opens nothing, fills no session, remembers nothing and leaves the dialog as it was.
TEST_P(ClosedWhileWaiting, TheReplyChangesNothing)
{
    const LateReplyCase& c = GetParam();
    // An empty reply makes the transport stay silent for the login.
    if (c.reply.isEmpty())
        transport.silence(RequestCode::Login);
    else
        transport.answer(RequestCode::Login, c.reply);
    LoginDialog dialog(session);
    dialog.show();
    // The box is ticked so that a late reply storing the credentials would show up in the check
    // below.
    rememberBox(&dialog)->setChecked(true);
    phoneEdit(&dialog)->setText(QStringLiteral("13912345678"));
    passwordEdit(&dialog)->setText(QStringLiteral("pass"));
    transport.holdReplies();
    button(&dialog, "okbtn")->click();
    // One reply is queued at the moment the dialog is closed.
    ASSERT_EQ(transport.repliesWaiting(), 1);
    dialog.close();
    ASSERT_EQ(dialog.result(), QDialog::Rejected);

    transport.releaseReplies();
    test::AwaitReplies(transport);
    EXPECT_TRUE(boxes.entries.isEmpty());
    EXPECT_TRUE(desktop.opened.isEmpty());
    // The hint line stays empty, so not even the failure text appears after closing.
    EXPECT_TRUE(hintLine(&dialog)->text().isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(session.account().phone.isEmpty());
    EXPECT_FALSE(session.account().password.isSet());
    EXPECT_TRUE(LoadRememberedCredentials().phone.isEmpty());
    EXPECT_NE(dialog.cursor().shape(), Qt::BusyCursor);
}

INSTANTIATE_TEST_SUITE_P(LoginTest, ClosedWhileWaiting, ::testing::ValuesIn(LateReplyRows()),
                         orvandel::test::CaseName());
