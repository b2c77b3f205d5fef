/*
 * Drives LoginDialog through its widgets against a ScriptedHttpServer on loopback, with a fake
 * clock, recorded message boxes and recorded desktop openings. Each test types an account and
 * password and presses Enter in the password field or clicks OK; the server answers with whatever
 * status and body answer() last set, and records each request so the fixture can decode its data
 * field back to JSON and check the fields and their order. Results are read from the dialog's
 * result and visibility, the global SessionState, the remembered credentials in temporary
 * settings, the status line and the recorded boxes.
 */
#include "platform/Clock.h"
#include "testing/FakeClock.h"
#include "platform/widgets/MessageBoxes.h"
#include "testing/MessageRecorder.h"
#include "platform/widgets/Desktop.h"
#include "testing/DesktopRecorder.h"
#include "protocol/FormEncoding.h"
#include "protocol/Gbk.h"
#include "protocol/TextEncoders.h"
#include "session/SessionState.h"
#include "session/LoginDialog.h"
#include "testing/ScriptedHttpServer.h"
#include "testing/TestEnvironment.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

using namespace orvandel;
using namespace orvandel::session;
using orvandel::test::ScriptedHttpServer;

namespace {

// The fake clock starts here; the time cases offset the server time from it and expect the clock
// to stay put.
const QDateTime kLocalNow(QDate(2026, 12, 11), QTime(10, 0, 0));

// A login dialog against a scripted service on loopback, with a fake clock, recorded
// message boxes and recorded web addresses.
struct LoginTest : ::testing::Test {
    // SessionState and the sign-up factory are global, so they are reset before each test as well
    // as after.
    void SetUp() override
    {
        ResetSessionState();
        LoginDialog::setSignUpFactory(nullptr);
    }
    void TearDown() override
    {
        ResetSessionState();
        LoginDialog::setSignUpFactory(nullptr);
    }

    // Sets the next answer under the mutex the handler also takes when copying it.
    void answer(int status, const QByteArray& body)
    {
        std::lock_guard lock(mutex);
        replyStatus = status;
        replyBody = body;
    }

    // The JSON text of the last request, as the service reads it.
    QString lastRequestJson() const
    {
        const auto requests = server.requests();
        if (requests.isEmpty())
            return {};
        const QByteArray body = requests.last().body;
        // Each body is data= followed by the form-encoded value; mid(5) skips those five bytes.
        EXPECT_TRUE(body.startsWith("data="));
        // Form decoding comes first; the bytes it yields are then turned into text by FromGbk.
        return protocol::FromGbk(protocol::DecodeFormValue(body.mid(5)));
    }
    // Unparsable text yields an empty object, so field checks fail on missing values instead of
    // crashing.
    QJsonObject lastRequest() const { return QJsonDocument::fromJson(lastRequestJson().toUtf8()).object(); }

    // keyClicks appends, so both fields are cleared first to keep repeated logins from joining
    // inputs; Return goes to the password field, the one that logs in.
    void login(LoginDialog& dialog, const QString& account, const QString& password)
    {
        dialog.ed_phone->clear();
        dialog.ed_psw->clear();
        QTest::keyClicks(dialog.ed_phone, account);
        QTest::keyClicks(dialog.ed_psw, password);
        QTest::keyClick(dialog.ed_psw, Qt::Key_Return);
    }

    test::TemporarySettings store;
    test::MessageRecorder boxes;
    test::FakeClock clock{kLocalNow};
    test::DesktopRecorder desktop;

    std::mutex mutex;
    int replyStatus = 200;
    // The default reply succeeds with a server time 30 s after kLocalNow, inside the tolerance, so
    // no time notice appears.
    QByteArray replyBody = R"({"zt":0,"currtime":"2026-12-11 10:00:30"})";
    // The handler copies status and body under the lock and sends after releasing it.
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
    // Declared after server, whose port it reads; the dialog takes the service address from these
    // two variables.
    test::ScopedEnv port{"ORVANDEL_SERVICE_PORT", QByteArray::number(server.port())};
};

} // namespace

TEST_F(LoginTest, CreationShowsVersionCaptionAndEmptyFieldsOnAFirstRun)
{
    LoginDialog dialog;
    EXPECT_EQ(dialog.size(), QSize(406, 283));
    EXPECT_EQ(AppVersion, QStringLiteral("1.8.1"));
    EXPECT_EQ(dialog.lbl_version->text(), QStringLiteral("版本：1.8.1"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Orvandel 官网：") + QString::fromLatin1(kHomePage));
    EXPECT_TRUE(ServerDateFormat.filled);
    EXPECT_TRUE(dialog.ed_phone->text().isEmpty());
    EXPECT_TRUE(dialog.ed_psw->text().isEmpty());
    EXPECT_FALSE(dialog.chk_pass->isChecked());
    // Twelve characters: an 11-digit account with one trailing blank still fits.
    EXPECT_EQ(dialog.ed_phone->maxLength(), 12);
    EXPECT_EQ(dialog.ed_psw->maxLength(), 12);
    EXPECT_EQ(dialog.ed_psw->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.okbtn->text(), QStringLiteral("确 定"));
    EXPECT_EQ(dialog.btn_reg->text(), QStringLiteral("<注册新用户>"));
    EXPECT_TRUE(dialog.lbl1->text().startsWith(QStringLiteral("* 服务提醒：")));
    EXPECT_TRUE(dialog.lbl1->text().endsWith(QStringLiteral("\n若您不同意本软件的服务，请立即卸载删除本软件；")));
    EXPECT_TRUE(dialog.font().families().contains(QStringLiteral("宋体")));
    EXPECT_EQ(dialog.font().pixelSize(), 12);
}

TEST_F(LoginTest, RememberedCredentialsFillTheFields)
{
    // Saved with the remember flag set, so the dialog fills both fields and ticks the box.
    SaveRememberedCredentials(QStringLiteral("13912345678"), QStringLiteral("secret"), true);
    LoginDialog dialog;
    EXPECT_EQ(dialog.ed_phone->text(), QStringLiteral("13912345678"));
    EXPECT_EQ(dialog.ed_psw->text(), QStringLiteral("secret"));
    EXPECT_TRUE(dialog.chk_pass->isChecked());
}

TEST_F(LoginTest, SuccessfulLoginByEnterSendsTheRequestAndFillsTheSession)
{
    LoginDialog dialog;
    dialog.show();
    QSignalSpy finished(&dialog, &QDialog::finished);
    // Ticked, so a successful login writes the remembered credentials.
    dialog.chk_pass->setChecked(true);
    // The slash and question mark have to survive Base64 and form encoding to arrive as typed.
    login(dialog, QStringLiteral("13912345678"), QStringLiteral("ab/c?"));

    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject request = lastRequest();
    EXPECT_EQ(request.value("f").toInt(), 1);
    EXPECT_EQ(request.value("phone").toString(), QStringLiteral("13912345678"));
    // Only the password is Base64-encoded; the other fields travel as plain text.
    EXPECT_EQ(request.value("psw").toString(), protocol::Base64Encode(QStringLiteral("ab/c?")));
    EXPECT_EQ(request.value("sn").toString(), protocol::DeviceId());
    EXPECT_EQ(request.value("ver").toString(), QStringLiteral("1.8.1"));
    const QString json = lastRequestJson();
    // Key order in the JSON text is checked by position, which parsing into an object would lose.
    EXPECT_LT(json.indexOf("\"phone\""), json.indexOf("\"psw\""));
    EXPECT_LT(json.indexOf("\"psw\""), json.indexOf("\"sn\""));
    EXPECT_LT(json.indexOf("\"sn\""), json.indexOf("\"ver\""));

    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(SessionState.account, QStringLiteral("13912345678"));
    EXPECT_EQ(SessionState.password, QStringLiteral("ab/c?"));
    EXPECT_TRUE(boxes.entries.isEmpty());
    const RememberedCredentials kept = LoadRememberedCredentials();
    EXPECT_EQ(kept.phone, QStringLiteral("13912345678"));
    EXPECT_EQ(kept.password, QStringLiteral("ab/c?"));
}

TEST_F(LoginTest, AccountWithTrailingBlankIsSentRememberedAndKeptWithIt)
{
    LoginDialog dialog;
    dialog.chk_pass->setChecked(true);
    // The trailing blank is kept: sent, stored in the session and remembered as typed.
    login(dialog, QStringLiteral("13912345678 "), QStringLiteral("pass"));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(lastRequest().value("phone").toString(), QStringLiteral("13912345678 "));
    EXPECT_EQ(SessionState.account, QStringLiteral("13912345678 "));
    EXPECT_EQ(LoadRememberedCredentials().phone, QStringLiteral("13912345678 "));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(LoginTest, LocalChecksSendNothing)
{
    struct Case {
        QString account;
        QString password;
        // A leading blank, an account starting 12 and a letter among the digits give the account
        // message; fewer than three password characters, empty included, give the password
        // message.
        QString message;
    } cases[] = {
        {QStringLiteral(" 13912345678"), QStringLiteral("pass"), QStringLiteral("请重新输入账号(手机号)")},
        {QStringLiteral("12912345678"), QStringLiteral("pass"), QStringLiteral("请重新输入账号(手机号)")},
        {QStringLiteral("1391234a678"), QStringLiteral("pass"), QStringLiteral("请重新输入账号(手机号)")},
        {QStringLiteral("13912345678"), QStringLiteral("ab"), QStringLiteral("密码不足3位")},
        {QStringLiteral("13912345678"), QString(), QStringLiteral("密码不足3位")},
    };
    LoginDialog dialog;
    for (const Case& c : cases) {
        // Cleared per case so each attempt must show exactly one info box.
        boxes.clear();
        login(dialog, c.account, c.password);
        ASSERT_EQ(boxes.entries.size(), 1) << c.account.toStdString();
        EXPECT_EQ(boxes.entries[0].kind, QStringLiteral("info"));
        EXPECT_EQ(boxes.entries[0].text, c.message);
    }
    // No locally refused input reached the server.
    EXPECT_TRUE(server.requests().isEmpty());
    // Three characters are enough.
    login(dialog, QStringLiteral("13912345678"), QStringLiteral("abc"));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(LoginTest, UntickedRememberEmptiesBothValues)
{
    SaveRememberedCredentials(QStringLiteral("13912345678"), QStringLiteral("old"), true);
    {
        LoginDialog dialog;
        ASSERT_TRUE(dialog.chk_pass->isChecked());
        // Unticking before a successful login wipes both remembered values.
        dialog.chk_pass->setChecked(false);
        login(dialog, QStringLiteral("13912345678"), QStringLiteral("pass"));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const RememberedCredentials kept = LoadRememberedCredentials();
    EXPECT_TRUE(kept.phone.isEmpty());
    EXPECT_TRUE(kept.password.isEmpty());
    // The next start shows empty fields and an unticked box.
    LoginDialog next;
    EXPECT_TRUE(next.ed_phone->text().isEmpty());
    EXPECT_TRUE(next.ed_psw->text().isEmpty());
    EXPECT_FALSE(next.chk_pass->isChecked());
}

TEST_F(LoginTest, RetiredVersionShowsTheAddressOpensItAndEnds)
{
    struct Case {
        QByteArray newver;
        // Only the https address reaches the desktop; the file and javascript addresses are still
        // shown in the box but not opened.
        bool opens;
    } cases[] = {
        {"https://www.orvandel.net/down/orvandel-1.9.0.exe", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
    };
    for (const Case& c : cases) {
        boxes.clear();
        desktop.opened.clear();
        // Status 2 carries the download address in newver.
        answer(200, R"({"zt":2,"newver":")" + c.newver + R"("})");
        LoginDialog dialog;
        dialog.show();
        dialog.chk_pass->setChecked(true);
        login(dialog, QStringLiteral("13912345678"), QStringLiteral("pass"));
        ASSERT_EQ(boxes.entries.size(), 1);
        EXPECT_EQ(boxes.entries[0].kind, QStringLiteral("plain"));
        EXPECT_EQ(boxes.entries[0].caption, QStringLiteral("Orvandel"));
        // The address follows the message after a carriage return.
        EXPECT_EQ(boxes.entries[0].text,
                  QStringLiteral("发现新版本:当前版本已停用,点击确定开始下载\r") + QString::fromLatin1(c.newver));
        EXPECT_EQ(desktop.opened, c.opens ? QStringList{QString::fromLatin1(c.newver)} : QStringList{});
        EXPECT_FALSE(dialog.isVisible());
        // The dialog hides with Rejected even though the service answered and the box was ticked.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    // Nothing is stored for a retired version: no session account or password, and no remembered
    // phone.
    EXPECT_TRUE(SessionState.account.isEmpty());
    EXPECT_TRUE(SessionState.password.isEmpty());
    EXPECT_TRUE(LoadRememberedCredentials().phone.isEmpty());
}

TEST_F(LoginTest, OtherStatusesKeepTheDialogOpen)
{
    struct Case {
        QByteArray reply;
        QString kind;
        // zt 1 and zt 3 show an error box; zt 4, and zt 5 with a time, show nothing; every case
        // leaves the dialog open.
        QString message;
    } cases[] = {
        {R"({"zt":1})", QStringLiteral("error"), QStringLiteral("账号或密码错误,请更改后重试.")},
        {R"({"zt":3})", QStringLiteral("error"), QStringLiteral("账号已冻结.")},
        {R"({"zt":4})", QString(), QString()},
        {R"({"zt":5,"currtime":"2026-12-11 10:00:00"})", QString(), QString()},
    };
    LoginDialog dialog;
    dialog.show();
    QSignalSpy finished(&dialog, &QDialog::finished);
    for (const Case& c : cases) {
        boxes.clear();
        // Seeded so each case shows the status line is cleared on a reply.
        dialog.lbl_hint->setText(QStringLiteral("old"));
        answer(200, c.reply);
        login(dialog, QStringLiteral("13912345678"), QStringLiteral("pass"));
        EXPECT_TRUE(dialog.lbl_hint->text().isEmpty()) << c.reply.constData();
        if (c.kind.isEmpty()) {
            EXPECT_TRUE(boxes.entries.isEmpty()) << c.reply.constData();
        } else {
            ASSERT_EQ(boxes.entries.size(), 1);
            EXPECT_EQ(boxes.entries[0].kind, c.kind);
            EXPECT_EQ(boxes.entries[0].text, c.message);
        }
    }
    EXPECT_TRUE(dialog.isVisible());
    // No finished signal across all four replies, and nothing stored.
    EXPECT_EQ(finished.size(), 0);
    EXPECT_TRUE(SessionState.account.isEmpty());
    EXPECT_TRUE(LoadRememberedCredentials().phone.isEmpty());
}

TEST_F(LoginTest, FailedOrUnreadableRepliesOnlyChangeTheStatusLine)
{
    struct Case {
        const char* name;
        int status;
        // An error status, even with a success body, non-JSON, a JSON array and an empty body all
        // set the same status line and show no box.
        QByteArray body;
    } cases[] = {
        {"500", 500, R"({"zt":0,"currtime":"2026-12-11 10:00:00"})"},
        {"404", 404, "{}"},
        {"not JSON", 200, "<html>busy</html>"},
        {"JSON array", 200, "[0]"},
        {"empty body", 200, ""},
    };
    LoginDialog dialog;
    dialog.show();
    for (const Case& c : cases) {
        dialog.lbl_hint->clear();
        answer(c.status, c.body);
        login(dialog, QStringLiteral("13912345678"), QStringLiteral("pass"));
        EXPECT_EQ(dialog.lbl_hint->text(), QStringLiteral("登陆异常，请稍后再试.")) << c.name;
    }
    EXPECT_TRUE(boxes.entries.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(SessionState.account.isEmpty());
}

// Outside the fixture: no server runs here, and the port comes from FreeTcpPort, so the request
// gets no answer.
TEST(LoginWithoutService, ServiceDownOnlyChangesTheStatusLine)
{
    ResetSessionState();
    test::TemporarySettings store;
    test::MessageRecorder boxes;
    test::ScopedEnv host{"ORVANDEL_SERVICE_HOST", "127.0.0.1"};
    test::ScopedEnv port{"ORVANDEL_SERVICE_PORT", QByteArray::number(test::FreeTcpPort())};
    LoginDialog dialog;
    dialog.ed_phone->setText(QStringLiteral("13912345678"));
    dialog.ed_psw->setText(QStringLiteral("pass"));
    // Clicking OK logs in just as Enter in the password field does.
    QTest::mouseClick(dialog.okbtn, Qt::LeftButton);
    EXPECT_EQ(dialog.lbl_hint->text(), QStringLiteral("登陆异常，请稍后再试."));
    EXPECT_TRUE(boxes.entries.isEmpty());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(LoginTest, TimeNoticeOnlyBeyondTwoWholeMinutesAndTheClockStays)
{
    struct Case {
        const char* name;
        QDateTime server;
        // Offsets of 179 s stay silent and 180 s give the notice, ahead or behind; a day ahead is
        // far past the limit.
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
        // Reset per case; the check after login shows the dialog reports the difference but never
        // sets the clock.
        clock.set(kLocalNow);
        boxes.clear();
        // Formatted as yyyy-MM-dd hh:mm:ss, the form the default reply also uses.
        answer(200, R"({"zt":0,"currtime":")" + c.server.toString("yyyy-MM-dd hh:mm:ss").toLatin1() + R"("})");
        LoginDialog dialog;
        login(dialog, QStringLiteral("13912345678"), QStringLiteral("pass"));
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(boxes.texts(), c.notice ? QStringList{QStringLiteral("您电脑时间与北京时间有时差，请校正时间，否则无法查询")}
                                          : QStringList{})
            << c.name;
        EXPECT_EQ(clock.now(), kLocalNow) << c.name;
        // The notice does not stop the login: the dialog accepts and the password is stored.
        EXPECT_EQ(SessionState.password, QStringLiteral("pass"));
    }
}

TEST_F(LoginTest, MalformedServerTimeStopsTheLoginWithAnErrorBox)
{
    // No currtime, a date without a time, a word, and a number instead of a string.
    const QByteArray replies[] = {
        R"({"zt":0})",
        R"({"zt":0,"currtime":"2026-12-11"})",
        R"({"zt":0,"currtime":"tomorrow"})",
        R"({"zt":0,"currtime":20261211})",
    };
    LoginDialog dialog;
    dialog.show();
    dialog.chk_pass->setChecked(true);
    QSignalSpy finished(&dialog, &QDialog::finished);
    for (const QByteArray& reply : replies) {
        boxes.clear();
        answer(200, reply);
        login(dialog, QStringLiteral("13912345678"), QStringLiteral("pass"));
        ASSERT_EQ(boxes.entries.size(), 1) << reply.constData();
        EXPECT_EQ(boxes.entries[0].kind, QStringLiteral("error"));
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(finished.size(), 0);
    // What came before the time check has already been written; the password has not.
    EXPECT_EQ(LoadRememberedCredentials().phone, QStringLiteral("13912345678"));
    EXPECT_EQ(SessionState.account, QStringLiteral("13912345678"));
    EXPECT_TRUE(SessionState.password.isEmpty());
}

TEST_F(LoginTest, EnterInTheAccountFieldDoesNotLogIn)
{
    LoginDialog dialog;
    dialog.show();
    QTest::keyClicks(dialog.ed_phone, QStringLiteral("13912345678"));
    QTest::keyClicks(dialog.ed_psw, QStringLiteral("pass"));
    // Return goes to the account field here, unlike login(), so nothing is sent.
    QTest::keyClick(dialog.ed_phone, Qt::Key_Return);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(LoginTest, EscapeDoesNotEndTheProgramButTheCloseBoxDoes)
{
    LoginDialog dialog;
    dialog.show();
    // QDialog normally rejects on Escape; this one stays open.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    // Closing the window does end it, with Rejected.
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(LoginTest, RegisterButtonOpensOneSignUpDialog)
{
    int made = 0;
    // The factory counts calls and makes a window parented to the given widget that deletes itself
    // when closed.
    LoginDialog::setSignUpFactory([&made](QWidget* owner) {
        ++made;
        auto* w = new QWidget(owner, Qt::Window);
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
    LoginDialog dialog;
    dialog.show();
    QTest::mouseClick(dialog.btn_reg, Qt::LeftButton);
    QWidget* first = dialog.signUpDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parentWidget(), &dialog);
    EXPECT_TRUE(first->isVisible());
    // A second click while the first is open reuses it; the factory runs once.
    QTest::mouseClick(dialog.btn_reg, Qt::LeftButton);
    EXPECT_EQ(dialog.signUpDialog(), first);
    EXPECT_EQ(made, 1);

    first->close();
    // WA_DeleteOnClose deletes through a deferred delete, so those events are flushed before
    // checking that the dialog dropped its pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog.signUpDialog(), nullptr);
    // With the old one gone, a click builds a new one.
    QTest::mouseClick(dialog.btn_reg, Qt::LeftButton);
    EXPECT_NE(dialog.signUpDialog(), nullptr);
    EXPECT_EQ(made, 2);
}
