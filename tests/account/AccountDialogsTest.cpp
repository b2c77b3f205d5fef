#include "account/ChangePasswordDialog.h"
#include "account/SignUpDialog.h"
#include "platform/widgets/MessageBoxes.h"
#include "testing/MessageRecorder.h"
#include "platform/ProcessExit.h"
#include "testing/ExitRecorder.h"
#include "protocol/FormEncoding.h"
#include "protocol/Gbk.h"
#include "protocol/TextEncoders.h"
#include "session/SessionState.h"
#include "session/LoginDialog.h"
#include "testing/ScriptedHttpServer.h"
#include "testing/TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>

using namespace orvandel;
using namespace orvandel::account;
using orvandel::test::ScriptedHttpServer;

namespace {

// Both dialogs against one scripted server that plays the data service on "/QH" and the
// message gateway on "/message/sendmessage".
struct AccountTest : ::testing::Test {
    void SetUp() override
    {
        session::ResetSessionState();
        session::SessionState.account = QStringLiteral("13912345678");
        session::SessionState.password = QStringLiteral("old");
    }
    void TearDown() override { session::ResetSessionState(); }

    void answerService(int status, const QByteArray& body)
    {
        std::lock_guard lock(mutex);
        serviceStatus = status;
        serviceBody = body;
    }
    void answerGateway(int status, const QByteArray& body)
    {
        std::lock_guard lock(mutex);
        gatewayStatus = status;
        gatewayBody = body;
    }

    QList<ScriptedHttpServer::Request> requestsTo(const QByteArray& pathStart) const
    {
        QList<ScriptedHttpServer::Request> out;
        for (const auto& r : server.requests()) {
            if (r.path.startsWith(pathStart))
                out << r;
        }
        return out;
    }
    QJsonObject lastServiceRequest() const
    {
        const auto requests = requestsTo("/QH");
        if (requests.isEmpty())
            return {};
        const QByteArray body = requests.last().body;
        EXPECT_TRUE(body.startsWith("data="));
        return QJsonDocument::fromJson(protocol::FromGbk(protocol::DecodeFormValue(body.mid(5))).toUtf8()).object();
    }
    QJsonObject lastGatewayRequest() const
    {
        const auto requests = requestsTo("/message/");
        return requests.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(requests.last().body).object();
    }

    // Shows the window and makes it active, so that moving the focus sends focus events.
    static void activate(QWidget* w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    test::TemporarySettings store;
    test::MessageRecorder boxes;
    test::ExitRecorder exits;

    std::mutex mutex;
    int serviceStatus = 200;
    QByteArray serviceBody = R"({"zt":0})";
    int gatewayStatus = 200;
    QByteArray gatewayBody = R"({"errcode":0})";
    ScriptedHttpServer server{[this](const ScriptedHttpServer::Request& request, auto& out) {
        std::lock_guard lock(mutex);
        if (request.path.startsWith("/message/"))
            out.send(ScriptedHttpServer::reply(gatewayStatus, gatewayBody));
        else
            out.send(ScriptedHttpServer::reply(serviceStatus, serviceBody));
    }};
    test::ScopedEnv host{"ORVANDEL_SERVICE_HOST", "127.0.0.1"};
    test::ScopedEnv port{"ORVANDEL_SERVICE_PORT", QByteArray::number(server.port())};
    test::ScopedEnv gateway{"ORVANDEL_GATEWAY_URL", server.url("/message/sendmessage")};
};

using ChangePasswordTest = AccountTest;
using SignUpTest = AccountTest;

} // namespace

// ---- change of password ----

TEST_F(ChangePasswordTest, ShowsTheAccountAndTheFieldLimits)
{
    ChangePasswordDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("密码修改"));
    EXPECT_EQ(dialog.size(), QSize(348, 245));
    EXPECT_EQ(dialog.font().pixelSize(), 16);
    EXPECT_EQ(dialog.ed_acct->text(), QStringLiteral("13912345678"));
    EXPECT_TRUE(dialog.ed_acct->isReadOnly());
    EXPECT_EQ(dialog.ed_oldpsw->maxLength(), 11);
    EXPECT_EQ(dialog.ed_psw1->maxLength(), 12);
    EXPECT_EQ(dialog.ed_psw2->maxLength(), 12);
    for (QLineEdit* e : {dialog.ed_oldpsw, dialog.ed_psw1, dialog.ed_psw2})
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.ed_oldpsw->toolTip(), QStringLiteral("请输入旧密码"));
    EXPECT_EQ(dialog.ed_psw1->toolTip(), QStringLiteral("请输入新密码，长度不能小于3位"));
    EXPECT_EQ(dialog.ed_psw2->toolTip(), QStringLiteral("请再次输入新密码，进行确认。"));
    EXPECT_EQ(dialog.btn_close->toolTip(), QStringLiteral("关闭窗口"));
}

TEST_F(ChangePasswordTest, LeavingTheNewPasswordKeepsThreeToElevenCharacters)
{
    struct Case {
        QString typed;
        QString kept;
    } cases[] = {
        {QStringLiteral("ab"), QString()},
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral("abcdefghijk"), QStringLiteral("abcdefghijk")},
        {QStringLiteral("abcdefghijkl"), QString()}, // the field takes 12, yet 12 are emptied
    };
    ChangePasswordDialog dialog;
    activate(&dialog);
    for (const Case& c : cases) {
        dialog.ed_psw1->setFocus();
        type(dialog.ed_psw1, c.typed);
        EXPECT_EQ(dialog.ed_psw1->text(), c.typed);
        QTest::keyClick(dialog.ed_psw1, Qt::Key_Tab);
        EXPECT_EQ(dialog.ed_psw1->text(), c.kept) << c.typed.toStdString();
    }
}

TEST_F(ChangePasswordTest, TwelveCharacterPasswordIsEmptiedAndThenReportedMissing)
{
    ChangePasswordDialog dialog;
    activate(&dialog);
    type(dialog.ed_oldpsw, QStringLiteral("old"));
    dialog.ed_psw1->setFocus();
    type(dialog.ed_psw1, QStringLiteral("abcdefghijkl"));
    type(dialog.ed_psw2, QStringLiteral("abcdefghijkl"));
    // Clicking the button takes the focus from the field first.
    QTest::mouseClick(dialog.btn_ok, Qt::LeftButton);
    EXPECT_TRUE(dialog.ed_psw1->text().isEmpty());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请输入新密码")});
    EXPECT_TRUE(requestsTo("/QH").isEmpty());
}

TEST_F(ChangePasswordTest, DifferentRepetitionIsEmptiedOnLeavingAndReportedAsAMismatch)
{
    ChangePasswordDialog dialog;
    activate(&dialog);
    type(dialog.ed_oldpsw, QStringLiteral("old"));
    dialog.ed_psw1->setFocus();
    type(dialog.ed_psw1, QStringLiteral("newpass"));
    QTest::keyClick(dialog.ed_psw1, Qt::Key_Tab);
    ASSERT_TRUE(dialog.ed_psw2->hasFocus());
    QTest::keyClicks(dialog.ed_psw2, QStringLiteral("newpasz"));
    QTest::keyClick(dialog.ed_psw2, Qt::Key_Tab);
    EXPECT_TRUE(dialog.ed_psw2->text().isEmpty());
    EXPECT_EQ(dialog.ed_psw1->text(), QStringLiteral("newpass"));
    QTest::mouseClick(dialog.btn_ok, Qt::LeftButton);
    ASSERT_EQ(boxes.entries.size(), 1);
    EXPECT_EQ(boxes.entries[0].kind, QStringLiteral("error"));
    EXPECT_EQ(boxes.entries[0].text, QStringLiteral("两次输入的新密码不一致!"));
}

TEST_F(ChangePasswordTest, ChecksRunInOrderAndSendNothing)
{
    struct Case {
        const char* name;
        QString old, new1, new2;
        QString kind, message;
    } cases[] = {
        {"old blank", QStringLiteral("   "), QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("info"),
         QStringLiteral("请输入原密码!")},
        {"new blank only", QStringLiteral("old"), QStringLiteral("   "), QStringLiteral("   "), QStringLiteral("info"),
         QStringLiteral("请输入新密码")},
        {"mismatch", QStringLiteral("old"), QStringLiteral("abc"), QStringLiteral("abd"), QStringLiteral("error"),
         QStringLiteral("两次输入的新密码不一致!")},
        {"old with trailing blank", QStringLiteral("old "), QStringLiteral("abc"), QStringLiteral("abc"),
         QStringLiteral("error"), QStringLiteral("原密码不对!")},
        {"old wrong case", QStringLiteral("OLD"), QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("error"),
         QStringLiteral("原密码不对!")},
    };
    ChangePasswordDialog dialog;
    for (const Case& c : cases) {
        boxes.clear();
        dialog.ed_oldpsw->setText(c.old);
        dialog.ed_psw1->setText(c.new1);
        dialog.ed_psw2->setText(c.new2);
        dialog.btn_okClick();
        ASSERT_EQ(boxes.entries.size(), 1) << c.name;
        EXPECT_EQ(boxes.entries[0].kind, c.kind) << c.name;
        EXPECT_EQ(boxes.entries[0].text, c.message) << c.name;
    }
    EXPECT_TRUE(requestsTo("/QH").isEmpty());
    EXPECT_TRUE(exits.codes.empty());
}

TEST_F(ChangePasswordTest, SuccessSendsTheUntrimmedPasswordAndCloses)
{
    QPointer<ChangePasswordDialog> dialog = new ChangePasswordDialog;
    activate(dialog);
    type(dialog->ed_oldpsw, QStringLiteral("old"));
    dialog->ed_psw1->setFocus();
    type(dialog->ed_psw1, QStringLiteral(" new"));
    QTest::keyClick(dialog->ed_psw1, Qt::Key_Tab);
    QTest::keyClicks(dialog->ed_psw2, QStringLiteral(" new"));
    QTest::mouseClick(dialog->btn_ok, Qt::LeftButton);

    ASSERT_EQ(requestsTo("/QH").size(), 1);
    const QJsonObject request = lastServiceRequest();
    EXPECT_EQ(request.value("f").toInt(), 2);
    EXPECT_EQ(request.value("phone").toString(), QStringLiteral("13912345678"));
    EXPECT_EQ(request.value("psw").toString(), protocol::Base64Encode(QStringLiteral(" new")));
    EXPECT_EQ(request.value("sn").toString(), protocol::DeviceId());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("密码修改成功，您可以用新密码登陆了")});
    EXPECT_TRUE(exits.codes.empty());
    // The login password stays what was typed at login.
    EXPECT_EQ(session::SessionState.password, QStringLiteral("old"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(ChangePasswordTest, RefusalEndsTheProgram)
{
    for (const QByteArray& reply : {QByteArray(R"({"zt":1})"), QByteArray(R"({"zt":3})"), QByteArray(R"({"zt":-1})")}) {
        boxes.clear();
        exits.codes.clear();
        answerService(200, reply);
        ChangePasswordDialog dialog;
        dialog.ed_oldpsw->setText(QStringLiteral("old"));
        dialog.ed_psw1->setText(QStringLiteral("newpass"));
        dialog.ed_psw2->setText(QStringLiteral("newpass"));
        dialog.btn_okClick();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("密码修改失败，账号已在其它地点登陆")}) << reply.constData();
        EXPECT_EQ(exits.codes, std::vector<int>{0});
    }
}

TEST_F(ChangePasswordTest, NoUsableReplyReportsATimeOutAndEmptiesThePasswords)
{
    struct Case {
        int status;
        QByteArray body;
    } cases[] = {{500, R"({"zt":0})"}, {200, "not json"}, {200, ""}};
    for (const Case& c : cases) {
        boxes.clear();
        answerService(c.status, c.body);
        ChangePasswordDialog dialog;
        dialog.show();
        dialog.ed_oldpsw->setText(QStringLiteral("old"));
        dialog.ed_psw1->setText(QStringLiteral("newpass"));
        dialog.ed_psw2->setText(QStringLiteral("newpass"));
        dialog.btn_okClick();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("超时，请稍后重试")}) << c.body.constData();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.ed_oldpsw->text().isEmpty());
        EXPECT_TRUE(dialog.ed_psw1->text().isEmpty());
        EXPECT_TRUE(dialog.ed_psw2->text().isEmpty());
        EXPECT_EQ(dialog.ed_acct->text(), QStringLiteral("13912345678"));
    }
    EXPECT_TRUE(exits.codes.empty());
}

// ---- sign-up ----

TEST(RandomDigitCode, PaddedDecimalDigits)
{
    for (int digits : {1, 4, 6, 9}) {
        for (int i = 0; i < 50; ++i) {
            const QString code = RandomDigitCode(digits);
            ASSERT_EQ(code.size(), digits);
            for (const QChar c : code)
                ASSERT_TRUE(c >= QLatin1Char('0') && c <= QLatin1Char('9')) << code.toStdString();
        }
    }
    // Small codes reach both ends of the range and every value between.
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i)
        seen.insert(RandomDigitCode(2));
    EXPECT_EQ(seen.size(), 100);
    EXPECT_TRUE(seen.contains(QStringLiteral("00")));
    EXPECT_TRUE(seen.contains(QStringLiteral("99")));
}

TEST(GatewayRequest, CheckAndBareBody)
{
    const QString mobile = QStringLiteral("13912345678");
    EXPECT_EQ(GatewayCheck(mobile), protocol::Md5Hex(QStringLiteral("391234567qvd")).right(4));
    EXPECT_EQ(GatewayBody(mobile, QStringLiteral("012345")),
              QStringLiteral(R"({"touser":"13912345678","check":")") + GatewayCheck(mobile) +
                  QStringLiteral(R"(","template_id":"2","data":{"code":"012345"}})"));
    EXPECT_FALSE(GatewayBody(mobile, QStringLiteral("012345")).contains(QLatin1Char('=')));
    // A number that passes the mobile-number rules with "=" as its second character must not
    // turn the body into a form line.
    const QString odd = QStringLiteral("1=123456789");
    EXPECT_FALSE(GatewayBody(odd, QStringLiteral("000000")).contains(QLatin1Char('=')));
    EXPECT_EQ(QJsonDocument::fromJson(GatewayBody(odd, QStringLiteral("000000")).toUtf8())
                  .object()
                  .value("touser")
                  .toString(),
              odd);
}

TEST_F(SignUpTest, LayoutAndStartingState)
{
    SignUpDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("用户注册"));
    EXPECT_EQ(dialog.size(), QSize(342, 296));
    EXPECT_EQ(dialog.font().pixelSize(), 16);
    EXPECT_EQ(dialog.ed_phone->maxLength(), 11);
    EXPECT_EQ(dialog.edt_vcode->maxLength(), 8);
    EXPECT_EQ(dialog.ed_psw1->maxLength(), 12);
    EXPECT_EQ(dialog.ed_psw2->maxLength(), 12);
    EXPECT_EQ(dialog.btn_getcode->text(), QStringLiteral("获取"));
    EXPECT_TRUE(dialog.btn_getcode->isEnabled());
    EXPECT_FALSE(dialog.tmr1->isActive());
    EXPECT_EQ(dialog.tmr1->interval(), 1000);
    EXPECT_TRUE(dialog.lbl_code->isHidden());
    EXPECT_EQ(dialog.lbl_code->text(), QStringLiteral("请留意来自[vu]的短信验证码"));
    EXPECT_EQ(dialog.lbl3->text(), QStringLiteral("若手机无法接收验证码，双击此处获取"));
    EXPECT_TRUE(dialog.lbl3->font().underline());
}

TEST_F(SignUpTest, InvalidNumberNeitherDisablesTheButtonNorCounts)
{
    SignUpDialog dialog;
    type(dialog.ed_phone, QStringLiteral("1201234567"));
    QTest::mouseClick(dialog.btn_getcode, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请输入有效手机号")});
    EXPECT_TRUE(dialog.btn_getcode->isEnabled());
    EXPECT_FALSE(dialog.tmr1->isActive());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SignUpTest, GetCodePostsTheBareGatewayRequestAndCountsDown)
{
    SignUpDialog dialog;
    dialog.tmr1->setInterval(3600 * 1000); // the test ticks the countdown itself
    type(dialog.ed_phone, QStringLiteral("13912345678"));
    QTest::mouseClick(dialog.btn_getcode, Qt::LeftButton);

    EXPECT_FALSE(dialog.btn_getcode->isEnabled());
    EXPECT_TRUE(dialog.tmr1->isActive());
    EXPECT_EQ(dialog.btn_getcode->text(), QStringLiteral("获取"));
    EXPECT_FALSE(dialog.lbl_code->isHidden());
    const auto sent = requestsTo("/message/");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].path, "/message/sendmessage?access_token=qvd&cid=2");
    EXPECT_FALSE(sent[0].body.startsWith("data="));
    const QJsonObject body = lastGatewayRequest();
    EXPECT_EQ(QJsonDocument(body).toJson(QJsonDocument::Compact).size(), sent[0].body.size());
    EXPECT_EQ(body.value("touser").toString(), QStringLiteral("13912345678"));
    EXPECT_EQ(body.value("check").toString(), GatewayCheck(QStringLiteral("13912345678")));
    EXPECT_EQ(body.value("template_id").toString(), QStringLiteral("2"));
    const QString code = body.value("data").toObject().value("code").toString();
    EXPECT_EQ(code.size(), 6);
    EXPECT_TRUE(sent[0].body.startsWith(R"({"touser":)"));

    QStringList captions;
    for (int tick = 1; tick <= 60; ++tick) {
        dialog.tmr1Timer();
        captions << dialog.btn_getcode->text();
        if (tick < 60) {
            EXPECT_FALSE(dialog.btn_getcode->isEnabled()) << tick;
        }
    }
    EXPECT_EQ(captions.first(), QStringLiteral("获取(59S)"));
    EXPECT_EQ(captions[58], QStringLiteral("获取(1S)"));
    EXPECT_EQ(captions.last(), QStringLiteral("获取"));
    EXPECT_TRUE(dialog.btn_getcode->isEnabled());
    EXPECT_FALSE(dialog.tmr1->isActive());
    EXPECT_EQ(dialog.countdownTag(), 0);

    // Ready again: a second request replaces the first code.
    QTest::mouseClick(dialog.btn_getcode, Qt::LeftButton);
    ASSERT_EQ(requestsTo("/message/").size(), 2);
    const QString second = lastGatewayRequest().value("data").toObject().value("code").toString();
    EXPECT_FALSE(dialog.btn_getcode->isEnabled());

    dialog.ed_psw1->setText(QStringLiteral("pass"));
    dialog.ed_psw2->setText(QStringLiteral("pass"));
    if (second != code) {
        dialog.edt_vcode->setText(code);
        dialog.btn_okClick();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("验证码错误")});
    }
    boxes.clear();
    dialog.edt_vcode->setText(second);
    dialog.btn_okClick();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("注册成功，您可以登陆了")});
}

TEST_F(SignUpTest, GatewayFailureShowsNothingButTheCountdownRuns)
{
    answerGateway(500, "{}");
    SignUpDialog dialog;
    dialog.tmr1->setInterval(3600 * 1000);
    type(dialog.ed_phone, QStringLiteral("13912345678"));
    QTest::mouseClick(dialog.btn_getcode, Qt::LeftButton);
    EXPECT_TRUE(dialog.lbl_code->isHidden());
    EXPECT_TRUE(boxes.entries.isEmpty());
    EXPECT_FALSE(dialog.btn_getcode->isEnabled());
    EXPECT_TRUE(dialog.tmr1->isActive());
    dialog.tmr1Timer();
    EXPECT_EQ(dialog.btn_getcode->text(), QStringLiteral("获取(59S)"));
}

TEST_F(SignUpTest, DoubleClickGivesTheFallbackCodeWhichPassesBeforeAnyRequest)
{
    SignUpDialog dialog;
    dialog.show();
    QTest::mouseDClick(dialog.lbl3, Qt::LeftButton);
    EXPECT_EQ(dialog.edt_vcode->text(), QString::fromLatin1(kFallbackCode));
    type(dialog.ed_phone, QStringLiteral("13912345678"));
    dialog.ed_psw1->setText(QStringLiteral("pass"));
    dialog.ed_psw2->setText(QStringLiteral("pass"));
    QTest::mouseClick(dialog.btn_ok, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("注册成功，您可以登陆了")});
    ASSERT_EQ(requestsTo("/QH").size(), 1);
}

TEST_F(SignUpTest, ConfirmChecksRunInOrderAndSendNothing)
{
    struct Case {
        const char* name;
        QString phone, code, psw1, psw2;
        QString kind, message;
    } cases[] = {
        {"invalid number", QStringLiteral("23912345678"), QString::fromLatin1(kFallbackCode), QStringLiteral("pass"),
         QStringLiteral("pass"), QStringLiteral("info"), QStringLiteral("请输入有效手机号")},
        {"five digits", QStringLiteral("13912345678"), QStringLiteral("12345"), QStringLiteral("pass"),
         QStringLiteral("pass"), QStringLiteral("info"), QStringLiteral("请输入验证码")},
        {"five digits and blanks", QStringLiteral("13912345678"), QStringLiteral(" 12345  "), QStringLiteral("pass"),
         QStringLiteral("pass"), QStringLiteral("info"), QStringLiteral("请输入验证码")},
        {"wrong code", QStringLiteral("13912345678"), QStringLiteral("000000"), QStringLiteral("pass"),
         QStringLiteral("pass"), QStringLiteral("info"), QStringLiteral("验证码错误")},
        {"fallback with trailing blank", QStringLiteral("13912345678"), QString::fromLatin1(kFallbackCode) + " ",
         QStringLiteral("pass"), QStringLiteral("pass"), QStringLiteral("info"), QStringLiteral("验证码错误")},
        {"short password", QStringLiteral("13912345678"), QString::fromLatin1(kFallbackCode), QStringLiteral(" ab "),
         QStringLiteral("ab"), QStringLiteral("info"), QStringLiteral("请输入有效密码")},
        {"repetition typed with the same blanks", QStringLiteral("13912345678"), QString::fromLatin1(kFallbackCode),
         QStringLiteral(" abc "), QStringLiteral(" abc "), QStringLiteral("error"),
         QStringLiteral("两次输入的新密码不一致")},
    };
    SignUpDialog dialog;
    for (const Case& c : cases) {
        boxes.clear();
        dialog.ed_phone->setText(c.phone);
        dialog.edt_vcode->setText(c.code);
        dialog.ed_psw1->setText(c.psw1);
        dialog.ed_psw2->setText(c.psw2);
        dialog.btn_okClick();
        ASSERT_EQ(boxes.entries.size(), 1) << c.name;
        EXPECT_EQ(boxes.entries[0].kind, c.kind) << c.name;
        EXPECT_EQ(boxes.entries[0].text, c.message) << c.name;
    }
    // The password was written back without its blanks.
    EXPECT_EQ(dialog.ed_psw1->text(), QStringLiteral("abc"));
    EXPECT_TRUE(requestsTo("/QH").isEmpty());
}

TEST_F(SignUpTest, RepliesOfTheSignUpRequest)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString kind, message;
        bool closes, cleared;
    } cases[] = {
        {"taken", 200, R"({"zt":4})", QStringLiteral("info"), QStringLiteral("此手机号已被注册"), false, true},
        {"success", 200, R"({"zt":0})", QStringLiteral("info"), QStringLiteral("注册成功，您可以登陆了"), true, true},
        {"unexpected status", 200, R"({"zt":7})", QStringLiteral("info"), QStringLiteral("注册成功，您可以登陆了"), true,
         true},
        {"service error", 500, R"({"zt":0})", QStringLiteral("error"), QStringLiteral("注册失败，请稍后再试"), false,
         false},
        {"not JSON", 200, "oops", QStringLiteral("error"), QStringLiteral("注册失败，请稍后再试"), false, false},
    };
    for (const Case& c : cases) {
        boxes.clear();
        answerService(c.status, c.body);
        QPointer<SignUpDialog> dialog = new SignUpDialog;
        dialog->show();
        dialog->ed_phone->setText(QStringLiteral("13912345678"));
        dialog->edt_vcode->setText(QString::fromLatin1(kFallbackCode));
        dialog->ed_psw1->setText(QStringLiteral("secret"));
        dialog->ed_psw2->setText(QStringLiteral("secret"));
        dialog->btn_okClick();
        const QJsonObject request = lastServiceRequest();
        EXPECT_EQ(request.value("f").toInt(), 3);
        EXPECT_EQ(request.value("phone").toString(), QStringLiteral("13912345678"));
        EXPECT_EQ(request.value("psw").toString(), protocol::Base64Encode(QStringLiteral("secret")));
        EXPECT_EQ(request.value("sn").toString(), protocol::DeviceId());
        ASSERT_EQ(boxes.entries.size(), 1) << c.name;
        EXPECT_EQ(boxes.entries[0].kind, c.kind) << c.name;
        EXPECT_EQ(boxes.entries[0].text, c.message) << c.name;
        EXPECT_EQ(dialog->isVisible(), !c.closes) << c.name;
        EXPECT_EQ(dialog->ed_phone->text().isEmpty(), c.cleared) << c.name;
        EXPECT_EQ(dialog->ed_psw1->text().isEmpty(), c.cleared) << c.name;
        EXPECT_EQ(dialog->ed_psw2->text().isEmpty(), c.cleared) << c.name;
        EXPECT_EQ(dialog->edt_vcode->text(), QString::fromLatin1(kFallbackCode)) << c.name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(dialog.isNull(), c.closes) << c.name;
        delete dialog.data();
    }
}

TEST_F(SignUpTest, LeavingThePasswordFieldsFollowsTheChangeOfPasswordRules)
{
    SignUpDialog dialog;
    activate(&dialog);
    dialog.ed_psw1->setFocus();
    type(dialog.ed_psw1, QStringLiteral("abcdefghijkl"));
    QTest::keyClick(dialog.ed_psw1, Qt::Key_Tab);
    EXPECT_TRUE(dialog.ed_psw1->text().isEmpty());
    dialog.ed_psw1->setFocus();
    type(dialog.ed_psw1, QStringLiteral("abcdef"));
    QTest::keyClick(dialog.ed_psw1, Qt::Key_Tab);
    ASSERT_TRUE(dialog.ed_psw2->hasFocus());
    QTest::keyClicks(dialog.ed_psw2, QStringLiteral("abcdeg"));
    QTest::keyClick(dialog.ed_psw2, Qt::Key_Tab);
    EXPECT_EQ(dialog.ed_psw1->text(), QStringLiteral("abcdef"));
    EXPECT_TRUE(dialog.ed_psw2->text().isEmpty());
}

TEST_F(SignUpTest, LoginDialogOpensItAsItsOwnOneAtATime)
{
    InstallSignUpDialog();
    {
        session::LoginDialog login;
        login.show();
        QTest::mouseClick(login.btn_reg, Qt::LeftButton);
        auto* reguser = qobject_cast<SignUpDialog*>(login.signUpDialog());
        ASSERT_NE(reguser, nullptr);
        EXPECT_EQ(reguser->parentWidget(), &login);
        EXPECT_TRUE(reguser->isVisible());
        EXPECT_FALSE(reguser->isModal());
        QTest::mouseClick(login.btn_reg, Qt::LeftButton);
        EXPECT_EQ(login.signUpDialog(), reguser);
        QTest::mouseClick(reguser->btn_close, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(login.signUpDialog(), nullptr);
        // Opened again, it is destroyed together with the login dialog.
        QTest::mouseClick(login.btn_reg, Qt::LeftButton);
        EXPECT_NE(login.signUpDialog(), nullptr);
    }
    session::LoginDialog::setSignUpFactory(nullptr);
}
