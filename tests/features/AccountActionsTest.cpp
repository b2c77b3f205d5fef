/*
 * Drives the login, password-change and sign-up actions against a fake transport that returns a
 * canned answer for each request code. The tests check which hints, notices and signals each
 * action emits, and in what order. The fixture owns temporary settings, a fake clock, the
 * transport, alert settings and a session built on them. record() turns each notice into a line
 * prefixed with "error " or "info ". In each case a reply is queued with answer(), the action is
 * started, and deliverReplies() then lets the answer arrive.
 */
#include "features/Login.h"
#include "features/PasswordChange.h"
#include "features/SignUp.h"
#include "protocol/Wire.h"
#include "session/Session.h"
#include "settings/AlertSettings.h"
#include "testing/FakeClock.h"
#include "testing/FakeTransport.h"
#include "testing/RevocationRecorder.h"
#include "testing/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvandel;
using protocol::RequestCode;
using session::Notice;

namespace {

// The account actions with no dialog: what a dialog would show is what they emit, in order.
struct AccountActionsTest : ::testing::Test
{
    test::TemporarySettings store;
    test::FakeClock clock{QDateTime(QDate(2026, 12, 11), QTime(10, 0))};
    test::FakeTransport transport;
    settings::AlertSettings alerts;
    session::Session session{transport, alerts};
    QStringList events;

    // Action must have a notice signal carrying a Notice. Error notices get "error " and every
    // other kind gets "info ".
    template <typename Action> void record(Action& action)
    {
        QObject::connect(&action, &Action::notice, [this](const Notice& n) {
            events << (n.kind == Notice::Kind::Error ? QStringLiteral("error ") : QStringLiteral("info ")) +
                          n.text;
        });
    }
};

TEST_F(AccountActionsTest, LoginReadsEachAnswerIntoItsEvent)
{
    struct Case
    {
        const char* name;
        QByteArray reply;
        QStringList events;
        bool loggedIn;
    };
    // Every case that reaches the server first emits an empty hint. A reply time 30 seconds off
    // the clock logs in silently. Three minutes off still logs in, but adds an info notice. An
    // unreadable time is an error and does not log in. Non-JSON or empty replies set only the hint
    // text.
    const QList<Case> cases{
        {"accepted", R"({"zt":0,"currtime":"2026-12-11 10:00:30"})", {"hint "}, true},
        {"accepted, the clock three minutes off",
         R"({"zt":0,"currtime":"2026-12-11 10:03:00"})",
         {"hint ", "info 您电脑时间与北京时间有时差，请校正时间，否则无法查询"},
         true},
        {"accepted with a time that is none",
         R"({"zt":0,"currtime":"tomorrow"})",
         {"hint ", "error “tomorrow”不是有效的日期时间"},
         false},
        {"wrong password", R"({"zt":1})", {"hint ", "error 账号或密码错误,请更改后重试."}, false},
        {"frozen", R"({"zt":3})", {"hint ", "error 账号已冻结."}, false},
        {"retired version",
         R"({"zt":2,"newver":"http://example.invalid/new"})",
         {"hint ", "retired http://example.invalid/new"},
         false},
        {"not JSON", "<html>", {"hint 登陆异常，请稍后再试."}, false},
        {"no answer", "", {"hint 登陆异常，请稍后再试."}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        transport.answer(RequestCode::Login, c.reply);
        // A fresh Login per case, so connections made in earlier cases never fire.
        features::Login login(session);
        record(login);
        QObject::connect(&login, &features::Login::hintChanged,
                         [this](const QString& h) { events << "hint " + h; });
        QObject::connect(&login, &features::Login::versionRetired,
                         [this](const QString&, const QString& address) { events << "retired " + address; });
        QSignalSpy loggedIn(&login, &features::Login::loggedIn);

        login.logIn(QStringLiteral("13912345678"), QStringLiteral("secret"), false);
        // The request stays busy until deliverReplies() hands over the queued answer.
        EXPECT_TRUE(login.request().busy());
        transport.deliverReplies();
        EXPECT_FALSE(login.request().busy());
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(loggedIn.size(), c.loggedIn ? 1 : 0);
        // After a login, the session's stored password must match the one typed.
        if (c.loggedIn)
            EXPECT_TRUE(session.account().password.matches(QStringLiteral("secret")));
    }
}

TEST_F(AccountActionsTest, LoginChecksWhatWasTypedBeforeAsking)
{
    features::Login login(session);
    record(login);
    // A ten-digit account and a two-character password are both refused locally, each with an info
    // notice. No envelope reaches the transport.
    login.logIn(QStringLiteral("1391234567"), QStringLiteral("secret"), false);
    login.logIn(QStringLiteral("13912345678"), QStringLiteral("ab"), false);
    transport.deliverReplies();
    EXPECT_EQ(events, (QStringList{"info 请重新输入账号(手机号)", "info 密码不足3位"}));
    EXPECT_TRUE(transport.envelopes.isEmpty());
}

TEST_F(AccountActionsTest, ARefusedChangeOfPasswordClosesBeforeTheAccountIsRevoked)
{
    session.setPhone(QStringLiteral("13912345678"));
    session.setPassword(QStringLiteral("old"));
    transport.answer(RequestCode::ChangePassword, R"({"zt":3})");
    test::RevocationRecorder revocations(session);
    features::PasswordChange change(session);
    // This starts true, so the check fails if refused never fires.
    bool revokedWhenRefused = true;
    QObject::connect(&change, &features::PasswordChange::refused,
                     [&] { revokedWhenRefused = session.isAccountRevoked(); });

    change.confirm(QStringLiteral("13912345678"), QStringLiteral("old"), QStringLiteral("new1"),
                   QStringLiteral("new1"));
    transport.deliverReplies();
    // refused is emitted while the account is still not revoked. Revocation follows afterwards,
    // with the text recorded by RevocationRecorder.
    EXPECT_FALSE(revokedWhenRefused);
    EXPECT_TRUE(session.isAccountRevoked());
    EXPECT_EQ(revocations.texts, QStringList{QStringLiteral("密码修改失败，账号已在其它地点登陆")});
}

TEST_F(AccountActionsTest, SignUpSendsTheTrimmedPasswordAndSaysWhetherItSignedUp)
{
    struct Case
    {
        const char* name;
        QByteArray reply;
        QString told;
        bool signedUp;
    };
    const QList<Case> cases{
        {"signed up", R"({"zt":0})", "info 注册成功，您可以登陆了", true},
        {"number taken", R"({"zt":4})", "info 此手机号已被注册", false},
        {"no answer", "", "error 注册失败，请稍后再试", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // The envelopes are cleared for each case, so the size check counts only this case's
        // request.
        transport.envelopes.clear();
        transport.answer(RequestCode::SignUp, c.reply);
        features::SignUp signUp(transport);
        record(signUp);
        QSignalSpy trimmed(&signUp, &features::SignUp::passwordTrimmed);
        QSignalSpy answered(&signUp, &features::SignUp::answered);

        // The password " abc " must be trimmed to "abc" before it is sent.
        signUp.signUp(QStringLiteral("13912345678"), QString::fromLatin1(features::kFallbackCode),
                      QStringLiteral(" abc "), QStringLiteral("abc"));
        transport.deliverReplies();
        ASSERT_EQ(trimmed.size(), 1);
        EXPECT_EQ(trimmed[0][0].toString(), QStringLiteral("abc"));
        ASSERT_EQ(transport.envelopes.size(), 1);
        EXPECT_EQ(events, QStringList{c.told});
        // Without a reply there is an error notice and no answered signal. Otherwise answered
        // carries whether the sign-up succeeded.
        if (c.reply.isEmpty()) {
            EXPECT_TRUE(answered.isEmpty());
        } else {
            ASSERT_EQ(answered.size(), 1);
            EXPECT_EQ(answered[0][0].toBool(), c.signedUp);
        }
    }
}

} // namespace
