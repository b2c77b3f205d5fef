/*
 * Tests the change-of-password and sign-up dialogs, first against a FakeTransport that answers
 * each request code with a scripted reply, then through the real HttpTransport to a
 * ScriptedHttpServer on loopback, and last while replies are held back. The fixtures replace
 * message boxes, program exits and session revocations with recorders, so each outcome is read
 * from `boxes`, `exits` or a RevocationRecorder rather than seen on screen. Controls are found by
 * object name through small helpers. Key and mouse events are used where the focus-leaving rules
 * of the fields must run, and setText where they must not. Each request that leaves a dialog is
 * counted in `transport.envelopes` or `transport.gatewayMessages`, so "sends nothing" means those
 * lists stay empty.
 */
#include "account/ChangePasswordDialog.h"
#include "account/LoginDialog.h"
#include "account/SignUpDialog.h"
#include "features/SignUp.h"
#include "protocol/FormEncoding.h"
#include "protocol/Gbk.h"
#include "protocol/MessageGateway.h"
#include "protocol/TextEncoders.h"
#include "protocol/http/HttpTransport.h"
#include "session/Session.h"
#include "settings/AlertSettings.h"
#include "testing/AwaitReplies.h"
#include "testing/CaseNames.h"
#include "testing/Controls.h"
#include "testing/ExitRecorder.h"
#include "testing/FakeTransport.h"
#include "testing/LogCapture.h"
#include "testing/MessageRecorder.h"
#include "testing/RevocationRecorder.h"
#include "testing/ScriptedHttpServer.h"
#include "testing/TestEnvironment.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace orvandel;
using namespace orvandel::account;
using orvandel::features::kFallbackCode;
using orvandel::features::RandomDigitCode;
using orvandel::protocol::RequestCode;
using orvandel::protocol::RequestEnvelope;
using orvandel::test::ScriptedHttpServer;

namespace {

// Looks a child line edit up by the object name the dialog gives it, through test::Control, so a
// renamed control breaks the tests that name it.
QLineEdit* edit(const QWidget* d, const char* name)
{
    return test::Control<QLineEdit>(d, name);
}
QPushButton* button(const QWidget* d, const char* name)
{
    return test::Control<QPushButton>(d, name);
}
QLabel* label(const QWidget* d, const char* name)
{
    return test::Control<QLabel>(d, name);
}
// The sign-up dialog's countdown timer, named "tmr1". Tests widen its interval so that it never
// fires by itself, and step it through stepCodeCooldown instead.
QTimer* countdown(const QWidget* d)
{
    return test::Control<QTimer>(d, "tmr1");
}

// One second of the sign-up dialog's countdown.
// Shows the window and makes it active, so that moving the focus sends focus events.
void activate(QWidget* w)
{
    // Focus-out events reach a field only in the active window, so every test that checks what
    // leaving a field does calls this first.
    w->show();
    QApplication::setActiveWindow(w);
    // A failed assertion here returns from this helper only; the calling test goes on, and its own
    // focus checks then fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

void type(QLineEdit* e, const QString& text)
{
    // Clearing first makes the typed text replace whatever the field held. keyClicks sends real
    // key presses, so the field's maxLength applies to what is typed.
    e->clear();
    QTest::keyClicks(e, text);
}

QJsonObject JsonObject(const QString& text)
{
    // Text that is not a JSON object gives an empty QJsonObject, so the lookups made on it return
    // empty values rather than failing.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Both dialogs against a scripted service, for the account 13912345678 logged in with "old".
struct AccountTest : ::testing::Test
{
    // Both request codes are answered with status 0 up front, so any test that gets as far as the
    // service succeeds unless it scripts another reply.
    AccountTest()
    {
        session.setPhone(QStringLiteral("13912345678"));
        session.setPassword(QStringLiteral("old"));
        transport.answer(RequestCode::ChangePassword, R"({"zt":0})");
        transport.answer(RequestCode::SignUp, R"({"zt":0})");
    }

    // Members are built in declaration order, so the settings store, the recorders, the transport
    // and the alerts all exist before `session`, which is built on the transport and the alerts.
    test::TemporarySettings store;
    test::MessageRecorder boxes;
    test::ExitRecorder exits;
    test::FakeTransport transport;
    settings::AlertSettings alerts;
    // The session the change-of-password dialog reads its account from: phone 13912345678, logged
    // in with "old".
    session::Session session{transport, alerts};
};

using ChangePasswordTest = AccountTest;
using SignUpTest = AccountTest;

} // namespace

// ---- change of password ----

TEST_F(ChangePasswordTest, ShowsTheAccountAndTheFieldLimits)
{
    // The starting layout: a fixed 348×245 size, 16-pixel font, a read-only account field showing
    // the session's phone, and password fields masked with their length limits.
    ChangePasswordDialog dialog(session);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("密码修改"));
    EXPECT_EQ(dialog.size(), QSize(348, 245));
    EXPECT_EQ(dialog.font().pixelSize(), 16);
    EXPECT_EQ(edit(&dialog, "ed_acct")->text(), QStringLiteral("13912345678"));
    EXPECT_TRUE(edit(&dialog, "ed_acct")->isReadOnly());
    EXPECT_EQ(edit(&dialog, "ed_oldpsw")->maxLength(), 11);
    EXPECT_EQ(edit(&dialog, "ed_psw1")->maxLength(), 12);
    EXPECT_EQ(edit(&dialog, "ed_psw2")->maxLength(), 12);
    for (const char* name : {"ed_oldpsw", "ed_psw1", "ed_psw2"})
        EXPECT_EQ(edit(&dialog, name)->echoMode(), QLineEdit::Password) << name;
    EXPECT_EQ(edit(&dialog, "ed_oldpsw")->toolTip(), QStringLiteral("请输入旧密码"));
    EXPECT_EQ(edit(&dialog, "ed_psw1")->toolTip(), QStringLiteral("请输入新密码，长度不能小于3位"));
    EXPECT_EQ(edit(&dialog, "ed_psw2")->toolTip(), QStringLiteral("请再次输入新密码，进行确认。"));
    EXPECT_EQ(button(&dialog, "btn_close")->toolTip(), QStringLiteral("关闭窗口"));
}

// Each row gives what is typed into the new-password field and what is left after leaving it. With
// "ab" (2 characters) the field is emptied, "abc" (3) and an 11-character text are kept, and 12
// characters are emptied although maxLength lets all 12 in.
TEST_F(ChangePasswordTest, LeavingTheNewPasswordKeepsThreeToElevenCharacters)
{
    struct Case
    {
        QString typed;
        QString kept;
    } cases[] = {
        {QStringLiteral("ab"), QString()},
        {QStringLiteral("abc"), QStringLiteral("abc")},
        {QStringLiteral("abcdefghijk"), QStringLiteral("abcdefghijk")},
        {QStringLiteral("abcdefghijkl"), QString()}, // the field takes 12, yet 12 are emptied
    };
    ChangePasswordDialog dialog(session);
    activate(&dialog);
    QLineEdit* password = edit(&dialog, "ed_psw1");
    for (const Case& c : cases) {
        // The focus is set again for each row, because the Tab of the row before moved it away and
        // only leaving the field runs its rule.
        password->setFocus();
        type(password, c.typed);
        // Before leaving, the field holds all the typed characters, so whatever emptying follows
        // comes from the focus-out rule and not from maxLength.
        EXPECT_EQ(password->text(), c.typed);
        QTest::keyClick(password, Qt::Key_Tab);
        EXPECT_FALSE(password->hasFocus());
        EXPECT_EQ(password->text(), c.kept) << c.typed.toStdString();
    }
}

TEST_F(ChangePasswordTest, TwelveCharacterPasswordIsEmptiedAndThenReportedMissing)
{
    ChangePasswordDialog dialog(session);
    activate(&dialog);
    type(edit(&dialog, "ed_oldpsw"), QStringLiteral("old"));
    edit(&dialog, "ed_psw1")->setFocus();
    // A 12-character password fits the field, but it is emptied as soon as the field loses the
    // focus.
    type(edit(&dialog, "ed_psw1"), QStringLiteral("abcdefghijkl"));
    type(edit(&dialog, "ed_psw2"), QStringLiteral("abcdefghijkl"));
    // Clicking the button takes the focus from the field first.
    QTest::mouseClick(button(&dialog, "btn_ok"), Qt::LeftButton);
    test::AwaitReplies(transport);
    // By the time the confirm handler runs, focus-out has already emptied the field, so the check
    // reports a missing new password instead of a too-long one.
    EXPECT_TRUE(edit(&dialog, "ed_psw1")->text().isEmpty());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请输入新密码")});
    // The check stops before any request is built, so nothing reaches the transport.
    EXPECT_TRUE(transport.envelopes.isEmpty());
}

TEST_F(ChangePasswordTest, DifferentRepetitionIsEmptiedOnLeavingAndReportedAsAMismatch)
{
    ChangePasswordDialog dialog(session);
    activate(&dialog);
    QLineEdit* password = edit(&dialog, "ed_psw1");
    QLineEdit* repetition = edit(&dialog, "ed_psw2");
    type(edit(&dialog, "ed_oldpsw"), QStringLiteral("old"));
    password->setFocus();
    type(password, QStringLiteral("newpass"));
    // Tab moves the focus from the new password to its repetition; the assertion guards the tab
    // order that this test relies on.
    QTest::keyClick(password, Qt::Key_Tab);
    ASSERT_TRUE(repetition->hasFocus());
    QTest::keyClicks(repetition, QStringLiteral("newpasz"));
    // Leaving a repetition that differs from the new password empties the repetition only.
    QTest::keyClick(repetition, Qt::Key_Tab);
    EXPECT_TRUE(repetition->text().isEmpty());
    EXPECT_EQ(password->text(), QStringLiteral("newpass"));
    // Confirming then compares "newpass" with the emptied repetition, which gives the mismatch
    // error.
    QTest::mouseClick(button(&dialog, "btn_ok"), Qt::LeftButton);
    test::AwaitReplies(transport);
    ASSERT_EQ(boxes.entries.size(), 1);
    EXPECT_EQ(boxes.entries[0].kind, QStringLiteral("error"));
    EXPECT_EQ(boxes.entries[0].text, QStringLiteral("两次输入的新密码不一致!"));
    EXPECT_TRUE(transport.envelopes.isEmpty());
}

namespace {

// One row of the confirm checks: the three password fields as set, and the kind ("info" or
// "error") and text of the single message box expected.
struct PasswordCheckCase
{
    const char* name;
    QString old, new1, new2;
    QString kind, message;
};

// In each row every field apart from the one under test is valid, so exactly one check can fail.
// Blanks alone count as empty for both the old and the new password, while the old password is
// compared without trimming and with case, so "old " and "OLD" are both wrong.
std::vector<PasswordCheckCase> PasswordCheckRows()
{
    return {
        {"old blank", QStringLiteral("   "), QStringLiteral("abc"), QStringLiteral("abc"),
         QStringLiteral("info"), QStringLiteral("请输入原密码!")},
        {"new blank only", QStringLiteral("old"), QStringLiteral("   "), QStringLiteral("   "),
         QStringLiteral("info"), QStringLiteral("请输入新密码")},
        {"mismatch", QStringLiteral("old"), QStringLiteral("abc"), QStringLiteral("abd"),
         QStringLiteral("error"), QStringLiteral("两次输入的新密码不一致!")},
        {"old with trailing blank", QStringLiteral("old "), QStringLiteral("abc"), QStringLiteral("abc"),
         QStringLiteral("error"), QStringLiteral("原密码不对!")},
        {"old wrong case", QStringLiteral("OLD"), QStringLiteral("abc"), QStringLiteral("abc"),
         QStringLiteral("error"), QStringLiteral("原密码不对!")},
    };
}

struct PasswordCheck : ChangePasswordTest, ::testing::WithParamInterface<PasswordCheckCase>
{
};

} // namespace

// The dialog is never shown, and setText sends no focus events, so only the confirm handler's
// checks run, in their own order.
TEST_P(PasswordCheck, RunsInOrderAndSendsNothing)
{
    const PasswordCheckCase& c = GetParam();
    // Not shown: the fields keep what is set, with no focus rules in between.
    ChangePasswordDialog dialog(session);
    edit(&dialog, "ed_oldpsw")->setText(c.old);
    edit(&dialog, "ed_psw1")->setText(c.new1);
    edit(&dialog, "ed_psw2")->setText(c.new2);
    button(&dialog, "btn_ok")->click();
    ASSERT_EQ(boxes.entries.size(), 1);
    EXPECT_EQ(boxes.entries[0].kind, c.kind);
    EXPECT_EQ(boxes.entries[0].text, c.message);
    EXPECT_TRUE(transport.envelopes.isEmpty());
    // A failed check neither sends nor ends anything.
    EXPECT_TRUE(exits.codes.empty());
}

INSTANTIATE_TEST_SUITE_P(ChangePasswordTest, PasswordCheck, ::testing::ValuesIn(PasswordCheckRows()),
                         orvandel::test::CaseName());

// Made on the heap because a successful change closes the dialog and deletes it later. The
// QPointer turns null once that deletion has run.
TEST_F(ChangePasswordTest, SuccessSendsTheUntrimmedPasswordAndCloses)
{
    QPointer<ChangePasswordDialog> dialog = new ChangePasswordDialog(session);
    activate(dialog);
    type(edit(dialog, "ed_oldpsw"), QStringLiteral("old"));
    edit(dialog, "ed_psw1")->setFocus();
    type(edit(dialog, "ed_psw1"), QStringLiteral(" new"));
    // Tab takes the focus to the repetition, so the keyClicks after it type there.
    QTest::keyClick(edit(dialog, "ed_psw1"), Qt::Key_Tab);
    QTest::keyClicks(edit(dialog, "ed_psw2"), QStringLiteral(" new"));
    QTest::mouseClick(button(dialog, "btn_ok"), Qt::LeftButton);
    test::AwaitReplies(transport);

    ASSERT_EQ(transport.envelopes.size(), 1);
    const RequestEnvelope& request = transport.envelopes.last();
    EXPECT_EQ(request.code(), RequestCode::ChangePassword);
    EXPECT_EQ(request.value("phone"), QStringLiteral("13912345678"));
    // The new password goes out Base64-encoded with its leading blank kept, and the request
    // carries the device id but no "ver" field.
    EXPECT_EQ(request.value("psw"), protocol::Base64Encode(QStringLiteral(" new")));
    EXPECT_EQ(request.value("sn"), protocol::DeviceId());
    EXPECT_FALSE(request.has("ver"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("密码修改成功，您可以用新密码登陆了")});
    EXPECT_TRUE(exits.codes.empty());
    // The login password stays what was typed at login.
    EXPECT_TRUE(session.account().password.matches(QStringLiteral("old")));
    // The dialog's deletion is deferred; sending the queued DeferredDelete events carries it out,
    // so `dialog` must be null after this call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(ChangePasswordTest, RefusalEndsTheProgram)
{
    // Statuses 1, 3 and -1 are all treated as a refusal that revokes the session.
    for (const QByteArray& reply :
         {QByteArray(R"({"zt":1})"), QByteArray(R"({"zt":3})"), QByteArray(R"({"zt":-1})")}) {
        // A session is revoked once; each refusal gets a session of its own.
        session::Session refused{transport, alerts};
        refused.setPhone(QStringLiteral("13912345678"));
        refused.setPassword(QStringLiteral("old"));
        test::RevocationRecorder revocations(refused);
        // Re-scripting the shared fake transport before each dialog makes that dialog's request
        // get this row's refusal.
        transport.answer(RequestCode::ChangePassword, reply);
        ChangePasswordDialog dialog(refused);
        edit(&dialog, "ed_oldpsw")->setText(QStringLiteral("old"));
        edit(&dialog, "ed_psw1")->setText(QStringLiteral("newpass"));
        edit(&dialog, "ed_psw2")->setText(QStringLiteral("newpass"));
        button(&dialog, "btn_ok")->click();
        test::AwaitReplies(transport);
        // The end of the program tells the user.
        EXPECT_EQ(revocations.texts, QStringList{QStringLiteral("密码修改失败，账号已在其它地点登陆")})
            << reply.constData();
        // The refusal is told through the revocation text, not a message box, and under the
        // recorders nothing exits.
        EXPECT_TRUE(boxes.entries.isEmpty());
        EXPECT_TRUE(exits.codes.empty());
    }
    // The fake transport is shared by the three rounds, so each round adds one envelope.
    EXPECT_EQ(transport.envelopes.size(), 3);
}

// Silence, a body that is not JSON and an empty body are all handled alike: a timeout message, the
// dialog stays open, and its three password fields are emptied while the account field keeps the
// phone.
TEST_F(ChangePasswordTest, NoUsableReplyReportsATimeOutAndEmptiesThePasswords)
{
    struct Case
    {
        const char* name;
        bool answered;
        QByteArray body;
    } cases[] = {{"no reply", false, {}}, {"not JSON", true, "not json"}, {"empty body", true, ""}};
    for (const Case& c : cases) {
        // The recorder collects across rounds, so it is cleared first to let each round's check
        // see only its own box.
        boxes.clear();
        if (c.answered)
            transport.answer(RequestCode::ChangePassword, c.body);
        else
            transport.silence(RequestCode::ChangePassword);
        ChangePasswordDialog dialog(session);
        dialog.show();
        edit(&dialog, "ed_oldpsw")->setText(QStringLiteral("old"));
        edit(&dialog, "ed_psw1")->setText(QStringLiteral("newpass"));
        edit(&dialog, "ed_psw2")->setText(QStringLiteral("newpass"));
        button(&dialog, "btn_ok")->click();
        test::AwaitReplies(transport);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("超时，请稍后重试")}) << c.name;
        EXPECT_TRUE(dialog.isVisible()) << c.name;
        EXPECT_TRUE(edit(&dialog, "ed_oldpsw")->text().isEmpty()) << c.name;
        EXPECT_TRUE(edit(&dialog, "ed_psw1")->text().isEmpty()) << c.name;
        EXPECT_TRUE(edit(&dialog, "ed_psw2")->text().isEmpty()) << c.name;
        EXPECT_EQ(edit(&dialog, "ed_acct")->text(), QStringLiteral("13912345678")) << c.name;
    }
    // One envelope per round, the unanswered one included, so every round did send its request.
    EXPECT_EQ(transport.envelopes.size(), 3);
    EXPECT_TRUE(exits.codes.empty());
}

// ---- sign-up ----

TEST(RandomDigitCode, PaddedDecimalDigits)
{
    // For every length, each code has exactly that many characters and all of them are decimal
    // digits, so short values are zero-padded.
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
    // Two-digit codes have 100 values. With 2000 uniform draws the chance that a given value never
    // appears is 0.99^2000, about 1.9e-9, so all 100 values are seen except in about one run in
    // five million.
    for (int i = 0; i < 2000; ++i)
        seen.insert(RandomDigitCode(2));
    EXPECT_EQ(seen.size(), 100);
    EXPECT_TRUE(seen.contains(QStringLiteral("00")));
    EXPECT_TRUE(seen.contains(QStringLiteral("99")));
}

// The starting state: a non-modal dialog, an enabled "获取" button, a 1000 ms countdown that is not
// yet running, the hint about the text message hidden, and the underlined label whose double click
// gives a code.
TEST_F(SignUpTest, LayoutAndStartingState)
{
    SignUpDialog dialog(transport);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("用户注册"));
    EXPECT_EQ(dialog.size(), QSize(342, 296));
    EXPECT_EQ(dialog.font().pixelSize(), 16);
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(edit(&dialog, "ed_phone")->maxLength(), 11);
    EXPECT_EQ(edit(&dialog, "edt_vcode")->maxLength(), 8);
    EXPECT_EQ(edit(&dialog, "ed_psw1")->maxLength(), 12);
    EXPECT_EQ(edit(&dialog, "ed_psw2")->maxLength(), 12);
    EXPECT_EQ(button(&dialog, "btn_getcode")->text(), QStringLiteral("获取"));
    EXPECT_TRUE(button(&dialog, "btn_getcode")->isEnabled());
    EXPECT_FALSE(countdown(&dialog)->isActive());
    EXPECT_EQ(countdown(&dialog)->interval(), 1000);
    EXPECT_TRUE(label(&dialog, "lbl_code")->isHidden());
    EXPECT_EQ(label(&dialog, "lbl_code")->text(), QStringLiteral("请留意来自[vu]的短信验证码"));
    EXPECT_EQ(label(&dialog, "lbl3")->text(), QStringLiteral("若手机无法接收验证码，双击此处获取"));
    EXPECT_TRUE(label(&dialog, "lbl3")->font().underline());
}

TEST_F(SignUpTest, InvalidNumberNeitherDisablesTheButtonNorCounts)
{
    SignUpDialog dialog(transport);
    // Ten digits starting with "12" are not a valid number, so the request is refused before
    // anything is sent.
    type(edit(&dialog, "ed_phone"), QStringLiteral("1201234567"));
    QTest::mouseClick(button(&dialog, "btn_getcode"), Qt::LeftButton);
    test::AwaitReplies(transport);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请输入有效手机号")});
    // A refused number leaves the button enabled and the countdown stopped, so the user may try
    // again at once.
    EXPECT_TRUE(button(&dialog, "btn_getcode")->isEnabled());
    EXPECT_FALSE(countdown(&dialog)->isActive());
    EXPECT_TRUE(transport.gatewayMessages.isEmpty());
    EXPECT_TRUE(transport.envelopes.isEmpty());
}

TEST_F(SignUpTest, GetCodeSendsTheBareGatewayMessageAndCountsDown)
{
    SignUpDialog dialog(transport);
    QTimer* timer = countdown(&dialog);
    QPushButton* getCode = button(&dialog, "btn_getcode");
    // An interval of one hour keeps the timer from firing during the test, so each second of the
    // countdown happens only through stepCodeCooldown.
    timer->setInterval(3600 * 1000); // the test steps the countdown itself
    type(edit(&dialog, "ed_phone"), QStringLiteral("13912345678"));
    QTest::mouseClick(getCode, Qt::LeftButton);
    test::AwaitReplies(transport);

    EXPECT_FALSE(getCode->isEnabled());
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(getCode->text(), QStringLiteral("获取"));
    EXPECT_FALSE(label(&dialog, "lbl_code")->isHidden());
    ASSERT_EQ(transport.gatewayMessages.size(), 1);
    const QString message = transport.gatewayMessages[0];
    // The gateway gets bare JSON, not the "data=" form that the data service gets.
    EXPECT_FALSE(message.startsWith(QStringLiteral("data=")));
    EXPECT_TRUE(message.startsWith(QStringLiteral(R"({"touser":)")));
    const QJsonObject body = JsonObject(message);
    // The compact re-serialisation has the same length as the message sent, so the message holds
    // no whitespace beyond what compact JSON writes.
    EXPECT_EQ(QJsonDocument(body).toJson(QJsonDocument::Compact).size(), message.toUtf8().size());
    EXPECT_EQ(body.value("touser").toString(), QStringLiteral("13912345678"));
    EXPECT_EQ(body.value("check").toString(), protocol::GatewayCheck(QStringLiteral("13912345678")));
    EXPECT_EQ(body.value("template_id").toString(), QStringLiteral("2"));
    const QString code = body.value("data").toObject().value("code").toString();
    EXPECT_EQ(code.size(), 6);
    // The whole message is fixed by the phone and the code, so GatewayMessage rebuilds it exactly.
    EXPECT_EQ(message, protocol::GatewayMessage(QStringLiteral("13912345678"), code));
    // Asking for a code goes to the gateway only; the data service gets no request.
    EXPECT_TRUE(transport.envelopes.isEmpty());

    QStringList captions;
    // Sixty steps run the countdown from 60: step n shows 60 − n seconds, so step 1 shows 59S,
    // step 59 (index 58) shows 1S, and step 60 shows the bare caption again.
    for (int second = 1; second <= 60; ++second) {
        dialog.signUp().stepCodeCooldown();
        captions << getCode->text();
        // Up to the 59th step the button stays disabled; only the 60th enables it again.
        if (second < 60) {
            EXPECT_FALSE(getCode->isEnabled()) << second;
        }
    }
    EXPECT_EQ(captions.first(), QStringLiteral("获取(59S)"));
    EXPECT_EQ(captions[58], QStringLiteral("获取(1S)"));
    EXPECT_EQ(captions.last(), QStringLiteral("获取"));
    // At zero the countdown stops itself and the button can be pressed again.
    EXPECT_TRUE(getCode->isEnabled());
    EXPECT_FALSE(timer->isActive());

    // Ready again: a second request replaces the first code, and counts down from the start.
    QTest::mouseClick(getCode, Qt::LeftButton);
    test::AwaitReplies(transport);
    ASSERT_EQ(transport.gatewayMessages.size(), 2);
    const QString second =
        JsonObject(transport.gatewayMessages[1]).value("data").toObject().value("code").toString();
    EXPECT_FALSE(getCode->isEnabled());
    // A single step after the second request shows 59S, so the countdown started again from 60.
    dialog.signUp().stepCodeCooldown();
    EXPECT_EQ(getCode->text(), QStringLiteral("获取(59S)"));

    edit(&dialog, "ed_psw1")->setText(QStringLiteral("pass"));
    edit(&dialog, "ed_psw2")->setText(QStringLiteral("pass"));
    // Both codes are random six-digit values, so they can be equal (about one time in a million);
    // only when they differ can the first code be checked as no longer accepted.
    if (second != code) {
        edit(&dialog, "edt_vcode")->setText(code);
        button(&dialog, "btn_ok")->click();
        test::AwaitReplies(transport);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("验证码错误")});
        EXPECT_TRUE(transport.envelopes.isEmpty());
    }
    boxes.clear();
    // The latest code is accepted, and only then does the SignUp request go to the service.
    edit(&dialog, "edt_vcode")->setText(second);
    button(&dialog, "btn_ok")->click();
    test::AwaitReplies(transport);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("注册成功，您可以登陆了")});
    EXPECT_EQ(transport.codes(), QList<RequestCode>{RequestCode::SignUp});
}

TEST_F(SignUpTest, GatewayFailureShowsNothingButTheCountdownRuns)
{
    // Every gateway request fails here as a lost connection.
    transport.gatewayReply = test::FakeTransport::LostConnection();
    SignUpDialog dialog(transport);
    QTimer* timer = countdown(&dialog);
    timer->setInterval(3600 * 1000);
    type(edit(&dialog, "ed_phone"), QStringLiteral("13912345678"));
    QTest::mouseClick(button(&dialog, "btn_getcode"), Qt::LeftButton);
    test::AwaitReplies(transport);
    EXPECT_EQ(transport.gatewayMessages.size(), 1);
    // A failed send shows no box and keeps the text-message hint hidden, but the button is
    // disabled and the countdown runs all the same.
    EXPECT_TRUE(label(&dialog, "lbl_code")->isHidden());
    EXPECT_TRUE(boxes.entries.isEmpty());
    EXPECT_FALSE(button(&dialog, "btn_getcode")->isEnabled());
    EXPECT_TRUE(timer->isActive());
    dialog.signUp().stepCodeCooldown();
    EXPECT_EQ(button(&dialog, "btn_getcode")->text(), QStringLiteral("获取(59S)"));
}

TEST_F(SignUpTest, DoubleClickGivesTheFallbackCodeWhichPassesBeforeAnyRequest)
{
    SignUpDialog dialog(transport);
    dialog.show();
    // The double click puts kFallbackCode into the code field without any gateway request.
    QTest::mouseDClick(label(&dialog, "lbl3"), Qt::LeftButton);
    EXPECT_EQ(edit(&dialog, "edt_vcode")->text(), QString::fromLatin1(kFallbackCode));
    type(edit(&dialog, "ed_phone"), QStringLiteral("13912345678"));
    edit(&dialog, "ed_psw1")->setText(QStringLiteral("pass"));
    edit(&dialog, "ed_psw2")->setText(QStringLiteral("pass"));
    // The fallback code passes even though no code was ever requested, and the sign-up goes
    // through.
    QTest::mouseClick(button(&dialog, "btn_ok"), Qt::LeftButton);
    test::AwaitReplies(transport);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("注册成功，您可以登陆了")});
    EXPECT_TRUE(transport.gatewayMessages.isEmpty());
    EXPECT_EQ(transport.codes(), QList<RequestCode>{RequestCode::SignUp});
}

namespace {

// One row of the sign-up confirm checks: the four fields as set and the single message box
// expected.
struct SignUpCheckCase
{
    const char* name;
    QString phone, code, psw1, psw2;
    QString kind, message;
};

// The rows follow the order of the checks: a number starting with 2 is invalid; five digits, with
// or without surrounding blanks, count as no code; a wrong six-digit code and the fallback code
// followed by a blank are both wrong; " ab " is too short a password; and " abc " typed twice is
// still reported as a mismatch.
std::vector<SignUpCheckCase> SignUpCheckRows()
{
    return {
        {"invalid number", QStringLiteral("23912345678"), QString::fromLatin1(kFallbackCode),
         QStringLiteral("pass"), QStringLiteral("pass"), QStringLiteral("info"),
         QStringLiteral("请输入有效手机号")},
        {"five digits", QStringLiteral("13912345678"), QStringLiteral("12345"), QStringLiteral("pass"),
         QStringLiteral("pass"), QStringLiteral("info"), QStringLiteral("请输入验证码")},
        {"five digits and blanks", QStringLiteral("13912345678"), QStringLiteral(" 12345  "),
         QStringLiteral("pass"), QStringLiteral("pass"), QStringLiteral("info"),
         QStringLiteral("请输入验证码")},
        {"wrong code", QStringLiteral("13912345678"), QStringLiteral("000000"), QStringLiteral("pass"),
         QStringLiteral("pass"), QStringLiteral("info"), QStringLiteral("验证码错误")},
        {"fallback with trailing blank", QStringLiteral("13912345678"),
         QString::fromLatin1(kFallbackCode) + " ", QStringLiteral("pass"), QStringLiteral("pass"),
         QStringLiteral("info"), QStringLiteral("验证码错误")},
        {"short password", QStringLiteral("13912345678"), QString::fromLatin1(kFallbackCode),
         QStringLiteral(" ab "), QStringLiteral("ab"), QStringLiteral("info"),
         QStringLiteral("请输入有效密码")},
        {"repetition typed with the same blanks", QStringLiteral("13912345678"),
         QString::fromLatin1(kFallbackCode), QStringLiteral(" abc "), QStringLiteral(" abc "),
         QStringLiteral("error"), QStringLiteral("两次输入的新密码不一致")},
    };
}

struct SignUpCheck : SignUpTest, ::testing::WithParamInterface<SignUpCheckCase>
{
};

// Fills the sign-up form as given (not shown: the fields keep what is set, with no focus rules in
// between) and confirms it.
void Confirm(SignUpDialog& dialog, const SignUpCheckCase& c)
{
    edit(&dialog, "ed_phone")->setText(c.phone);
    edit(&dialog, "edt_vcode")->setText(c.code);
    edit(&dialog, "ed_psw1")->setText(c.psw1);
    edit(&dialog, "ed_psw2")->setText(c.psw2);
    button(&dialog, "btn_ok")->click();
}

} // namespace

// Every failed check shows exactly one box and sends nothing.
TEST_P(SignUpCheck, RunsInOrderAndSendsNothing)
{
    const SignUpCheckCase& c = GetParam();
    SignUpDialog dialog(transport);
    Confirm(dialog, c);
    ASSERT_EQ(boxes.entries.size(), 1);
    EXPECT_EQ(boxes.entries[0].kind, c.kind);
    EXPECT_EQ(boxes.entries[0].text, c.message);
    EXPECT_TRUE(transport.envelopes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(SignUpTest, SignUpCheck, ::testing::ValuesIn(SignUpCheckRows()),
                         orvandel::test::CaseName());

TEST_F(SignUpTest, ARefusedPasswordIsWrittenBackWithoutItsBlanks)
{
    SignUpDialog dialog(transport);
    Confirm(dialog, {"repetition typed with the same blanks",
                     QStringLiteral("13912345678"),
                     QString::fromLatin1(kFallbackCode),
                     QStringLiteral(" abc "),
                     QStringLiteral(" abc "),
                     {},
                     {}});
    // The refusal comes from the mismatch check, even though both fields held the same " abc ".
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("两次输入的新密码不一致")});
    // After that refusal the new-password field holds the password without its blanks.
    EXPECT_EQ(edit(&dialog, "ed_psw1")->text(), QStringLiteral("abc"));
    EXPECT_TRUE(transport.envelopes.isEmpty());
}

namespace {

// How a reply to a valid sign-up shows: the message box, whether the dialog closes and deletes
// itself (`closes`), and whether the phone and both password fields are emptied (`cleared`).
struct SignUpReplyCase
{
    const char* name;
    bool answered;
    QByteArray body;
    QString kind, message;
    bool closes, cleared;
};

// Status 4 means the number is taken: the dialog stays open with its fields emptied. Status 0, and
// also the unlisted status 7, give the success message and close the dialog. Silence or a body
// that is not JSON gives an error, and the dialog keeps everything that was typed.
std::vector<SignUpReplyCase> SignUpReplyRows()
{
    return {
        {"taken", true, R"({"zt":4})", QStringLiteral("info"), QStringLiteral("此手机号已被注册"), false,
         true},
        {"success", true, R"({"zt":0})", QStringLiteral("info"), QStringLiteral("注册成功，您可以登陆了"),
         true, true},
        {"unexpected status", true, R"({"zt":7})", QStringLiteral("info"),
         QStringLiteral("注册成功，您可以登陆了"), true, true},
        {"no reply",
         false,
         {},
         QStringLiteral("error"),
         QStringLiteral("注册失败，请稍后再试"),
         false,
         false},
        {"not JSON", true, "oops", QStringLiteral("error"), QStringLiteral("注册失败，请稍后再试"), false,
         false},
    };
}

struct SignUpReply : SignUpTest, ::testing::WithParamInterface<SignUpReplyCase>
{
};

} // namespace

TEST_P(SignUpReply, IsShownAsItSays)
{
    const SignUpReplyCase& c = GetParam();
    // The fixture is built again for each row, so this clearing is not needed for the counts; what
    // matters is that each row sees only its own box and envelope.
    boxes.clear();
    transport.envelopes.clear();
    if (c.answered)
        transport.answer(RequestCode::SignUp, c.body);
    else
        transport.silence(RequestCode::SignUp);
    // On the heap, because the rows that close the dialog also delete it.
    QPointer<SignUpDialog> dialog = new SignUpDialog(transport);
    dialog->show();
    edit(dialog, "ed_phone")->setText(QStringLiteral("13912345678"));
    edit(dialog, "edt_vcode")->setText(QString::fromLatin1(kFallbackCode));
    edit(dialog, "ed_psw1")->setText(QStringLiteral("secret"));
    edit(dialog, "ed_psw2")->setText(QStringLiteral("secret"));
    button(dialog, "btn_ok")->click();
    test::AwaitReplies(transport);
    ASSERT_EQ(transport.envelopes.size(), 1);
    const RequestEnvelope& request = transport.envelopes.last();
    EXPECT_EQ(request.code(), RequestCode::SignUp);
    EXPECT_EQ(request.value("phone"), QStringLiteral("13912345678"));
    EXPECT_EQ(request.value("psw"), protocol::Base64Encode(QStringLiteral("secret")));
    EXPECT_EQ(request.value("sn"), protocol::DeviceId());
    ASSERT_EQ(boxes.entries.size(), 1);
    EXPECT_EQ(boxes.entries[0].kind, c.kind);
    EXPECT_EQ(boxes.entries[0].text, c.message);
    EXPECT_EQ(dialog->isVisible(), !c.closes);
    EXPECT_EQ(edit(dialog, "ed_phone")->text().isEmpty(), c.cleared);
    EXPECT_EQ(edit(dialog, "ed_psw1")->text().isEmpty(), c.cleared);
    EXPECT_EQ(edit(dialog, "ed_psw2")->text().isEmpty(), c.cleared);
    // The code field keeps the fallback code whatever the reply.
    EXPECT_EQ(edit(dialog, "edt_vcode")->text(), QString::fromLatin1(kFallbackCode));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dialog.isNull(), c.closes);
    // Deleting a null pointer does nothing, so this frees only a dialog that stayed open.
    delete dialog.data();
}

INSTANTIATE_TEST_SUITE_P(SignUpTest, SignUpReply, ::testing::ValuesIn(SignUpReplyRows()),
                         orvandel::test::CaseName());

// The sign-up dialog's password fields follow the same leaving rules as those of the change of
// password: 12 characters are emptied, and a differing repetition is emptied while the password is
// kept.
TEST_F(SignUpTest, LeavingThePasswordFieldsFollowsTheChangeOfPasswordRules)
{
    SignUpDialog dialog(transport);
    activate(&dialog);
    QLineEdit* password = edit(&dialog, "ed_psw1");
    QLineEdit* repetition = edit(&dialog, "ed_psw2");
    password->setFocus();
    type(password, QStringLiteral("abcdefghijkl"));
    QTest::keyClick(password, Qt::Key_Tab);
    EXPECT_TRUE(password->text().isEmpty());
    password->setFocus();
    type(password, QStringLiteral("abcdef"));
    QTest::keyClick(password, Qt::Key_Tab);
    ASSERT_TRUE(repetition->hasFocus());
    QTest::keyClicks(repetition, QStringLiteral("abcdeg"));
    QTest::keyClick(repetition, Qt::Key_Tab);
    EXPECT_EQ(password->text(), QStringLiteral("abcdef"));
    EXPECT_TRUE(repetition->text().isEmpty());
}

TEST_F(SignUpTest, LoginDialogOpensItAsItsOwnOneAtATime)
{
    LoginDialog login(session);
    login.show();
    QPushButton* signUp = button(&login, "btn_reg");
    QTest::mouseClick(signUp, Qt::LeftButton);
    // The login dialog keeps track of the sign-up dialog it opened: a non-modal child of its own.
    SignUpDialog* reguser = login.signUpDialog();
    ASSERT_NE(reguser, nullptr);
    EXPECT_EQ(reguser->parentWidget(), &login);
    EXPECT_TRUE(reguser->isVisible());
    EXPECT_FALSE(reguser->isModal());
    // A second press while the dialog is open opens no new one; the same dialog is handed back.
    QTest::mouseClick(signUp, Qt::LeftButton);
    EXPECT_EQ(login.signUpDialog(), reguser);
    QTest::mouseClick(button(reguser, "btn_close"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Once closing has deleted the dialog, the login dialog reports none.
    EXPECT_EQ(login.signUpDialog(), nullptr);
    // Opened again, it is destroyed together with the login dialog.
    QTest::mouseClick(signUp, Qt::LeftButton);
    // Being a child of `login`, the reopened dialog is destroyed when `login` goes out of scope at
    // the end of the test.
    EXPECT_NE(login.signUpDialog(), nullptr);
}

// ---- through the real transport to a scripted server on loopback ----

namespace {

// One scripted server plays the data service on "/QH" and the message gateway on
// "/message/sendmessage".
void ExpectNoLineHolds(const test::LogCapture& log, const QStringList& secrets)
{
    // Every captured line is checked against every secret as a plain substring, so each secret is
    // looked for in any form it was given.
    for (const QString& line : log.lines())
        for (const QString& secret : secrets)
            EXPECT_FALSE(line.contains(secret)) << secret.toStdString() << " in " << line.toStdString();
}

// The data service and the message gateway are both played by one server on loopback; three
// environment variables point the service host and port, and the gateway URL, at it.
struct AccountOverHttpTest : ::testing::Test
{
    AccountOverHttpTest()
    {
        session.setPhone(QStringLiteral("13912345678"));
        session.setPassword(QStringLiteral("old"));
    }

    // The server's handler reads the status and body under the same mutex, so they are changed
    // under it too.
    void answerService(int status, const QByteArray& body)
    {
        std::lock_guard lock(mutex);
        serviceStatus = status;
        serviceBody = body;
    }

    // Picks the server's recorded requests whose path begins with `pathStart`, in the order they
    // arrived.
    QList<ScriptedHttpServer::Request> requestsTo(const QByteArray& pathStart) const
    {
        QList<ScriptedHttpServer::Request> out;
        for (const auto& r : server.requests()) {
            if (r.path.startsWith(pathStart))
                out << r;
        }
        return out;
    }
    // The JSON text of the last request to the data service, as the service reads it.
    QString lastServiceRequest() const
    {
        // Gives an empty string when the service has had no request.
        const auto requests = requestsTo("/QH");
        if (requests.isEmpty())
            return {};
        const QByteArray body = requests.last().body;
        // The service gets a form body whose only value is "data=". The five characters of that
        // prefix are skipped, the form encoding is undone, and the GBK bytes are turned back into
        // the JSON text.
        EXPECT_TRUE(body.startsWith("data="));
        return protocol::FromGbk(protocol::DecodeFormValue(body.mid(5)));
    }

    test::TemporarySettings store;
    test::MessageRecorder boxes;
    test::ExitRecorder exits;
    protocol::HttpTransport transport;
    settings::AlertSettings alerts;
    session::Session session{transport, alerts};

    std::mutex mutex;
    // By default the service answers 200 with a success body; answerService changes both for later
    // requests.
    int serviceStatus = 200;
    QByteArray serviceBody = R"({"zt":0})";
    ScriptedHttpServer server{[this](const ScriptedHttpServer::Request& request, auto& out) {
        std::lock_guard lock(mutex);
        // The gateway always answers success, so only the service's reply varies.
        if (request.path.startsWith("/message/"))
            out.send(ScriptedHttpServer::reply(200, R"({"errcode":0})"));
        else
            out.send(ScriptedHttpServer::reply(serviceStatus, serviceBody));
    }};
    test::ScopedEnv host{"ORVANDEL_SERVICE_HOST", "127.0.0.1"};
    // The server is declared before these members, so its port and URL exist when they are built.
    test::ScopedEnv port{"ORVANDEL_SERVICE_PORT", QByteArray::number(server.port())};
    test::ScopedEnv gateway{"ORVANDEL_GATEWAY_URL", server.url("/message/sendmessage")};
};

} // namespace

TEST_F(AccountOverHttpTest, SignUpWithTheCodeFromTheGateway)
{
    test::LogCapture log;
    // On the heap: it frees itself once it has signed up, while the test waits for the reply.
    SignUpDialog& dialog = *new SignUpDialog(transport);
    const QPointer<SignUpDialog> open(&dialog);
    dialog.show();
    countdown(&dialog)->setInterval(3600 * 1000);
    type(edit(&dialog, "ed_phone"), QStringLiteral("13912345678"));
    QTest::mouseClick(button(&dialog, "btn_getcode"), Qt::LeftButton);
    // Wait until the gateway request has been answered, so the server has recorded it.
    test::AwaitIdle(&dialog);

    const auto sent = requestsTo("/message/");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].path, "/message/sendmessage?access_token=qvd&cid=2");
    // The message begins with the "touser" key holding the phone, so the order of the keys is part
    // of what is sent.
    EXPECT_TRUE(sent[0].body.startsWith(R"({"touser":"13912345678",)")) << sent[0].body.constData();
    const QJsonObject message = QJsonDocument::fromJson(sent[0].body).object();
    EXPECT_EQ(QJsonDocument(message).toJson(QJsonDocument::Compact).size(), sent[0].body.size());
    const QString code = message.value("data").toObject().value("code").toString();
    ASSERT_EQ(code.size(), 6);
    EXPECT_FALSE(label(&dialog, "lbl_code")->isHidden());

    type(edit(&dialog, "edt_vcode"), code);
    edit(&dialog, "ed_psw1")->setText(QStringLiteral("secret"));
    edit(&dialog, "ed_psw2")->setText(QStringLiteral("secret"));
    QTest::mouseClick(button(&dialog, "btn_ok"), Qt::LeftButton);
    // The success box is the sign of the service's reply; after it, the dialog has queued its own
    // deletion.
    test::RunEventsUntil([&] { return !boxes.entries.isEmpty(); }, "the sign-up's message");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull());

    ASSERT_EQ(requestsTo("/QH").size(), 1);
    const QString json = lastServiceRequest();
    const QJsonObject request = JsonObject(json);
    // Sign-up goes to the service as request "f" 3, with the password Base64-encoded and the
    // device id.
    EXPECT_EQ(request.value("f").toInt(), 3);
    EXPECT_EQ(request.value("phone").toString(), QStringLiteral("13912345678"));
    EXPECT_EQ(request.value("psw").toString(), protocol::Base64Encode(QStringLiteral("secret")));
    EXPECT_EQ(request.value("sn").toString(), protocol::DeviceId());
    // The JSON text lists phone, psw and sn in that order.
    EXPECT_LT(json.indexOf("\"phone\""), json.indexOf("\"psw\""));
    EXPECT_LT(json.indexOf("\"psw\""), json.indexOf("\"sn\""));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("注册成功，您可以登陆了")});

    // Each step leaves its line, and none holds the password or the code in any form.
    EXPECT_EQ(
        log.linesWith(QStringLiteral("info orvandel.account: verification code for 13912345678 sent")).size(),
        1);
    EXPECT_EQ(log.linesWith(QStringLiteral("info orvandel.account: sign-up of 13912345678 done")).size(), 1);
    // The plain password, its Base64 form and the verification code must not appear in any
    // captured line.
    ExpectNoLineHolds(
        log, {QStringLiteral("secret"), protocol::Base64Encode(QStringLiteral("secret")).trimmed(), code});
}

TEST_F(AccountOverHttpTest, ChangeOfPasswordOnTheWireAndAnErrorStatus)
{
    test::LogCapture log;
    QPointer<ChangePasswordDialog> accepted = new ChangePasswordDialog(session);
    accepted->show();
    edit(accepted, "ed_oldpsw")->setText(QStringLiteral("old"));
    edit(accepted, "ed_psw1")->setText(QStringLiteral(" new"));
    edit(accepted, "ed_psw2")->setText(QStringLiteral(" new"));
    button(accepted, "btn_ok")->click();
    test::RunEventsUntil([&] { return !boxes.entries.isEmpty(); }, "the change's message");
    ASSERT_EQ(requestsTo("/QH").size(), 1);
    const QJsonObject request = JsonObject(lastServiceRequest());
    // Change of password goes to the service as request "f" 2, with the new password encoded
    // blanks and all.
    EXPECT_EQ(request.value("f").toInt(), 2);
    EXPECT_EQ(request.value("phone").toString(), QStringLiteral("13912345678"));
    EXPECT_EQ(request.value("psw").toString(), protocol::Base64Encode(QStringLiteral(" new")));
    EXPECT_EQ(request.value("sn").toString(), protocol::DeviceId());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("密码修改成功，您可以用新密码登陆了")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(accepted.isNull());

    // A success body with an error status is no reply at all.
    boxes.clear();
    // Status 500 with a success body: the transport treats a non-200 reply as no reply, so the
    // dialog shows the timeout message and empties its fields.
    answerService(500, R"({"zt":0})");
    ChangePasswordDialog dialog(session);
    dialog.show();
    edit(&dialog, "ed_oldpsw")->setText(QStringLiteral("old"));
    edit(&dialog, "ed_psw1")->setText(QStringLiteral("newpass"));
    edit(&dialog, "ed_psw2")->setText(QStringLiteral("newpass"));
    button(&dialog, "btn_ok")->click();
    test::AwaitIdle(&dialog);
    // The second request did reach the server; it is the reply that is set aside.
    EXPECT_EQ(requestsTo("/QH").size(), 2);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("超时，请稍后重试")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(edit(&dialog, "ed_psw1")->text().isEmpty());
    EXPECT_TRUE(exits.codes.empty());

    EXPECT_EQ(log.linesWith(QStringLiteral("info orvandel.account: password of 13912345678 changed")).size(),
              1);
    EXPECT_EQ(
        log.linesWith(QStringLiteral("warning orvandel.account: change of password got no usable reply"))
            .size(),
        1);
    // Neither the new passwords nor their Base64 forms may appear in any captured line.
    ExpectNoLineHolds(log,
                      {QStringLiteral("newpass"), protocol::Base64Encode(QStringLiteral("newpass")).trimmed(),
                       protocol::Base64Encode(QStringLiteral(" new")).trimmed()});
}

// ---- while a reply waits ----

namespace {

// Which of the two dialogs a held-reply row opens.
enum class AccountDialog
{
    ChangePassword,
    SignUp
};

struct HeldReplyCase
{
    const char* name;
    AccountDialog dialog;
    RequestCode code;
    // Every reply the dialog may get, each of which would show a message or change the dialog.
    std::vector<QByteArray> replies;
};

// For each dialog: a success, a refusal, and an empty entry that answer() turns into silence.
std::vector<HeldReplyCase> HeldReplyRows()
{
    return {
        {"change of password",
         AccountDialog::ChangePassword,
         RequestCode::ChangePassword,
         {R"({"zt":0})", R"({"zt":1})", {}}},
        {"sign-up", AccountDialog::SignUp, RequestCode::SignUp, {R"({"zt":0})", R"({"zt":4})", {}}},
    };
}

struct HeldReply : AccountTest, ::testing::WithParamInterface<HeldReplyCase>
{
    // The dialog of the row, shown and filled so that its confirm button sends the request.
    QWidget* openFilled()
    {
        QWidget* dialog = nullptr;
        // The change of password needs the old password; the sign-up needs the phone and the
        // fallback code. Both then share the two password fields.
        if (GetParam().dialog == AccountDialog::ChangePassword) {
            dialog = new ChangePasswordDialog(session);
            edit(dialog, "ed_oldpsw")->setText(QStringLiteral("old"));
        } else {
            dialog = new SignUpDialog(transport);
            edit(dialog, "ed_phone")->setText(QStringLiteral("13912345678"));
            edit(dialog, "edt_vcode")->setText(QString::fromLatin1(kFallbackCode));
        }
        edit(dialog, "ed_psw1")->setText(QStringLiteral("secret"));
        edit(dialog, "ed_psw2")->setText(QStringLiteral("secret"));
        dialog->show();
        return dialog;
    }

    void answer(const QByteArray& reply)
    {
        // An empty reply stands for no answer at all, so the request is silenced instead of
        // answered.
        if (reply.isEmpty())
            transport.silence(GetParam().code);
        else
            transport.answer(GetParam().code, reply);
    }
};

} // namespace

TEST_P(HeldReply, ASecondPressSendsNothingAndOnlyThisDialogIsBusy)
{
    QWidget other;
    other.show();
    // Held replies stay with the fake transport until releaseReplies, so the dialog waits with its
    // request out.
    transport.holdReplies();
    QPointer<QWidget> dialog = openFilled();
    button(dialog, "btn_ok")->click();
    ASSERT_EQ(transport.codes(), QList<RequestCode>{GetParam().code});
    // Only the waiting dialog shows the busy cursor: other windows keep theirs, and no
    // application-wide override cursor is set.
    EXPECT_EQ(dialog->cursor().shape(), Qt::BusyCursor);
    EXPECT_NE(other.cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Neither a second click nor Return in the repetition field sends another request or shows
    // anything while the first is out.
    button(dialog, "btn_ok")->click();
    QTest::keyClick(edit(dialog, "ed_psw2"), Qt::Key_Return);
    EXPECT_EQ(transport.envelopes.size(), 1);
    EXPECT_TRUE(boxes.entries.isEmpty());

    transport.releaseReplies();
    test::AwaitReplies(transport);
    ASSERT_FALSE(dialog.isNull());
    // Once the reply is handled, the busy cursor is gone and exactly one box was shown.
    EXPECT_NE(dialog->cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(boxes.entries.size(), 1);
    delete dialog.data();
}

// Closing the dialog abandons its request: whatever the reply, and whether the dialog is already
// deleted or its deletion still waits in the event loop, nothing is shown, nothing of the dialog
// is touched (the sanitizers would catch a write to it) and the program goes on.
TEST_P(HeldReply, ClosingTheDialogWhileItWaitsDropsTheReply)
{
    // Two ways of closing times three replies makes six rounds per row. Each round re-scripts the
    // reply and clears the envelopes, so its counts are its own.
    for (const bool deletedFirst : {true, false}) {
        for (const QByteArray& reply : GetParam().replies) {
            const std::string name = (deletedFirst ? "deleted, " : "deletion queued, ") + reply.toStdString();
            answer(reply);
            transport.envelopes.clear();
            transport.holdReplies();
            QPointer<QWidget> dialog = openFilled();
            button(dialog, "btn_ok")->click();
            ASSERT_EQ(transport.repliesWaiting(), 1) << name;
            // Closing hides the dialog and queues its deletion. In the first way the deletion is
            // carried out before the reply is released.
            dialog->close();
            if (deletedFirst) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                ASSERT_TRUE(dialog.isNull()) << name;
            }

            transport.releaseReplies();
            test::AwaitReplies(transport);
            EXPECT_EQ(transport.envelopes.size(), 1) << name;
            EXPECT_TRUE(boxes.entries.isEmpty()) << name;
            EXPECT_TRUE(exits.codes.empty()) << name;
            // In the second way the dialog may still exist: it is then hidden, and its password is
            // untouched, which shows that the reply did not reach it.
            if (!dialog.isNull()) {
                EXPECT_FALSE(dialog->isVisible()) << name;
                EXPECT_FALSE(edit(dialog, "ed_psw1")->text().isEmpty()) << name;
            }
            delete dialog.data();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AccountTest, HeldReply, ::testing::ValuesIn(HeldReplyRows()),
                         orvandel::test::CaseName());

// The refusal that ends the program may come long after the press: it still ends it.
TEST_F(ChangePasswordTest, RefusalThatComesLateStillEndsTheProgram)
{
    // A refusal held back while the dialog waits.
    transport.answer(RequestCode::ChangePassword, R"({"zt":1})");
    transport.holdReplies();
    ChangePasswordDialog dialog(session);
    edit(&dialog, "ed_oldpsw")->setText(QStringLiteral("old"));
    edit(&dialog, "ed_psw1")->setText(QStringLiteral("newpass"));
    edit(&dialog, "ed_psw2")->setText(QStringLiteral("newpass"));
    test::RevocationRecorder revocations(session);
    button(&dialog, "btn_ok")->click();
    // Running the event loop does not deliver a held reply, so nothing is revoked yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(transport.repliesWaiting(), 1);
    EXPECT_TRUE(revocations.texts.isEmpty());

    transport.releaseReplies();
    // No events are processed between release and check, so releasing hands the held reply on
    // within that call, and the revocation follows at once.
    EXPECT_EQ(revocations.texts, QStringList{QStringLiteral("密码修改失败，账号已在其它地点登陆")});
    EXPECT_TRUE(exits.codes.empty());
}
