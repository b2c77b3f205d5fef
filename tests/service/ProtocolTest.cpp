// Conformance of the service with the client's own transport: every request goes through
// ServiceClient over real HTTP on loopback and is read back as the client reads it.
#include "ServiceFixture.h"
#include "testing/CaseNames.h"

#include "protocol/FormEncoding.h"
#include "protocol/Gbk.h"
#include "protocol/MessageGateway.h"
#include "protocol/Reply.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/VarietyCatalogue.h"
#include "protocol/http/HttpTransport.h"
#include "service/RequestHandler.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::test;
using protocol::RequestEnvelope;

namespace {

// The demo account's number and password as QString, shared by the login rows and the helper calls
// below.
const QString kDemo = QLatin1String(service::kDemoAccount);
const QString kDemoPassword = QLatin1String(service::kDemoPassword);

// The gateway refuses a message with an error status, which the client reads as no reply.
bool IsRefusal(const protocol::TransportResult& result)
{
    // Only an HTTP-status error counts, so a connection that fails for any other reason does not
    // pass as a refusal.
    return result.error() && result.error()->kind == protocol::TransportError::Kind::HttpStatus;
}

} // namespace

namespace {

// One login row; zt is the status the reply must carry.
struct LoginCase
{
    const char* name;
    QString phone;
    QString password;
    QString version;
    int zt;
};

// The rows expect 0 for a right login, 1 for any wrong credential, 3 for the frozen account and 2
// for a version below the minimum. A trailing blank is accepted after the number but not after the
// password, and the last row shows that the version check wins over a wrong password.
std::vector<LoginCase> LoginRows()
{
    return {
        {"right password", kDemo, kDemoPassword, "1.8.1", 0},
        {"trailing blank after the number", kDemo + QLatin1Char(' '), kDemoPassword, "1.8.1", 0},
        {"same version as the minimum", kDemo, kDemoPassword, "1.8.0", 0},
        {"wrong password", kDemo, "demo124", "1.8.1", 1},
        {"password with a trailing blank", kDemo, kDemoPassword + QLatin1Char(' '), "1.8.1", 1},
        {"unknown account", "13700009999", kDemoPassword, "1.8.1", 1},
        {"not a mobile number", "12345", kDemoPassword, "1.8.1", 1},
        {"frozen account", "13700001111", "frozen1", "1.8.1", 3},
        {"retired version", kDemo, kDemoPassword, "1.7.9", 2},
        {"retired version, wrong password too", kDemo, "nope", "1.0", 2},
    };
}

// The service with version 1.8.0 the oldest it takes, and a frozen account beside the demo one.
class LoginStatus : public ::testing::TestWithParam<LoginCase>
{
protected:
    // Creates the frozen account through the protocol's own sign-up and then freezes it directly
    // in the account store; an ASSERT failure here stops the test before its body runs.
    void SetUp() override
    {
        ASSERT_EQ(StatusOf(Send(SignUpEnvelope(QStringLiteral("13700001111"), QStringLiteral("frozen1")))),
                  0);
        ASSERT_TRUE(running.service().accounts().setFrozen(QStringLiteral("13700001111"), true));
    }

    // The fixed clock lets currtime be compared exactly, and --min-version makes "1.8.0" the
    // boundary: an equal version passes, while "1.7.9" and "1.0" get status 2.
    RunningService running{QStringLiteral("2026-12-10 14:20:00"), {QStringLiteral("--min-version"), "1.8.0"}};
};

} // namespace

TEST_P(LoginStatus, AnswersTheCase)
{
    const LoginCase& c = GetParam();
    const auto reply = Send(LoginEnvelope(c.phone, c.password, QLatin1String(kDemoSn), c.version));
    ASSERT_TRUE(reply);
    EXPECT_EQ(protocol::ReadStatus(*reply), c.zt);
    // Only a successful login carries the server time, and only a retired version carries an
    // upgrade link.
    if (c.zt == 0) {
        EXPECT_EQ(reply->value("currtime").toString(), "2026-12-10 14:20:00");
    }
    if (c.zt == 2) {
        EXPECT_TRUE(reply->value("newver").toString().startsWith("http://"));
    }
}

INSTANTIATE_TEST_SUITE_P(ServiceProtocol, LoginStatus, ::testing::ValuesIn(LoginRows()), CaseName());

// The password "a/b+c=" holds characters that mean something in Base64 and form encoding, so the
// later login checks that it survives both. Status 4 marks a taken number, the demo account's
// included.
TEST(ServiceProtocol, SignUpRefusesATakenNumberAndTheNewAccountLogsIn)
{
    RunningService running;
    const QString number = QStringLiteral("13512345678");
    EXPECT_EQ(StatusOf(Send(SignUpEnvelope(number, QStringLiteral("a/b+c=")))), 0);
    EXPECT_EQ(StatusOf(Send(SignUpEnvelope(number, QStringLiteral("other")))), 4);
    EXPECT_EQ(StatusOf(Send(SignUpEnvelope(kDemo, QStringLiteral("other")))), 4);
    EXPECT_EQ(StatusOf(Send(LoginEnvelope(number, QStringLiteral("a/b+c="), QLatin1String(kDemoSn)))), 0);
    EXPECT_EQ(StatusOf(Send(LoginEnvelope(number, QStringLiteral("other"), QLatin1String(kDemoSn)))), 1);
}

// A two-character password, a ten-digit number and a thirteen-character password must each produce
// no reply at all; the final login with status 1 confirms that the first attempt created no
// account.
TEST(ServiceProtocol, SignUpThatCreatesNothingReadsAsAFailureToTheClient)
{
    // The client reports every status but 4 as success, so these must not be a plain reply.
    RunningService running;
    EXPECT_FALSE(Send(SignUpEnvelope(QStringLiteral("13512345678"), QStringLiteral("ab"))));
    EXPECT_FALSE(Send(SignUpEnvelope(QStringLiteral("1351234567"), QStringLiteral("abc"))));
    EXPECT_FALSE(Send(SignUpEnvelope(QStringLiteral("13512345678"), QStringLiteral("thirteenchars"))));
    EXPECT_EQ(StatusOf(Send(LoginEnvelope(QStringLiteral("13512345678"), QStringLiteral("ab"),
                                          QLatin1String(kDemoSn)))),
              1);
}

// change sends request code 2 with the Base64 password. Trace: the other device gets 3, the device
// of the latest login gets 0, the old password then fails with 1, the new one works from the other
// device, and that login makes the first device get 3.
TEST(ServiceProtocol, PasswordChangeOnlyFromTheDeviceOfTheLatestLogin)
{
    RunningService running;
    ASSERT_TRUE(LoginDemo(QLatin1String(kDemoSn)));
    auto change = [](const QString& password, const QString& sn) {
        RequestEnvelope e(protocol::RequestCode{2}, kDemo);
        e.set(QStringLiteral("psw"), protocol::Base64Encode(password)).set(QStringLiteral("sn"), sn);
        return StatusOf(Send(e));
    };
    EXPECT_EQ(change(QStringLiteral("newpass"), QLatin1String(kOtherSn)), 3);
    EXPECT_EQ(change(QStringLiteral("newpass"), QLatin1String(kDemoSn)), 0);
    EXPECT_EQ(StatusOf(Send(LoginEnvelope(kDemo, kDemoPassword, QLatin1String(kDemoSn)))), 1);
    EXPECT_EQ(StatusOf(Send(LoginEnvelope(kDemo, QStringLiteral("newpass"), QLatin1String(kOtherSn)))), 0);
    // The login from the other device voids the first one.
    EXPECT_EQ(change(QStringLiteral("third"), QLatin1String(kDemoSn)), 3);
}

// Codes 4, 6, 7 and 8 are the data requests; each gets 3 unless its sn is the device of the
// account's latest login.
TEST(ServiceProtocol, DataRequestsFromAnotherDeviceGetLoggedElsewhere)
{
    RunningService running;
    for (const int code : {4, 6, 7, 8}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(StatusOf(Send(DataEnvelope(code, kDemo, QLatin1String(kDemoSn)))), 3) << "before any login";
    }
    ASSERT_TRUE(LoginDemo(QLatin1String(kDemoSn)));
    for (const int code : {4, 6, 7, 8})
        EXPECT_EQ(StatusOf(Send(DataEnvelope(code, kDemo, QLatin1String(kDemoSn)))), 0) << code;
    ASSERT_TRUE(LoginDemo(QLatin1String(kOtherSn)));
    for (const int code : {4, 6, 7, 8}) {
        EXPECT_EQ(StatusOf(Send(DataEnvelope(code, kDemo, QLatin1String(kDemoSn)))), 3) << code;
        EXPECT_EQ(StatusOf(Send(DataEnvelope(code, kDemo, QLatin1String(kOtherSn)))), 0) << code;
    }
}

namespace {

// A data request without one of its members.
QString WithoutMember(int code, const char* member)
{
    // Copies from a complete data request every listed member except the named one; members this
    // code never uses stay absent, as they are in full.
    RequestEnvelope full = DataEnvelope(code, kDemo, QLatin1String(kDemoSn));
    RequestEnvelope e(protocol::RequestCode{code}, kDemo);
    for (const char* name : {"tname", "date", "mtime", "sn"}) {
        if (full.has(QLatin1String(name)) && qstrcmp(name, member) != 0)
            e.set(QLatin1String(name), full.value(QLatin1String(name)));
    }
    return e.formLine();
}

struct MalformedCase
{
    const char* name;
    QString line;
};

// Every row must get a status at or above kStatusBadMember. The rows cover a broken envelope, an f
// that is not a small non-negative integer, codes this service does not answer, a missing member,
// and a member with a wrong value or type.
std::vector<MalformedCase> MalformedRows()
{
    return {
        {"no data field", "other=1"},
        {"not JSON", "data={\"f\":4,"},
        {"a JSON array", "data=[4]"},
        {"f as a string", R"(data={"f":"4","phone":"13912345678","sn":"0a1b2c3d"})"},
        {"f as a fraction", R"(data={"f":4.5,"phone":"13912345678","sn":"0a1b2c3d"})"},
        {"f far too large", R"(data={"f":1e300,"phone":"13912345678","sn":"0a1b2c3d"})"},
        {"f negative", R"(data={"f":-1,"phone":"13912345678","sn":"0a1b2c3d"})"},
        {"no phone", R"(data={"f":7,"date":"2026-12-10","sn":"0a1b2c3d"})"},
        {"unknown request code",
         RequestEnvelope(protocol::RequestCode{5}, kDemo).set("sn", kDemoSn).formLine()},
        {"signal records are not served",
         RequestEnvelope(protocol::RequestCode{13}, kDemo).set("date", "").set("sn", kDemoSn).formLine()},
        {"f 4 without date", WithoutMember(4, "date")},
        {"f 4 without tname", WithoutMember(4, "tname")},
        {"f 6 without mtime", WithoutMember(6, "mtime")},
        {"f 7 without sn", WithoutMember(7, "sn")},
        {"unknown variety", DataEnvelope(4, kDemo, kDemoSn, "qh_nothing").formLine()},
        {"date that is no date", DataEnvelope(4, kDemo, kDemoSn, "qh_boli", "2026-13-40").formLine()},
        {"login without ver", RequestEnvelope(protocol::RequestCode{1}, kDemo)
                                  .set("psw", "ZGVtbzEyMw==")
                                  .set("sn", kDemoSn)
                                  .formLine()},
        {"member that is a number", R"(data={"f":8,"phone":"13912345678","tname":7,"sn":"0a1b2c3d"})"},
    };
}

class MalformedRequest : public ::testing::TestWithParam<MalformedCase>
{
protected:
    RunningService running;
};

} // namespace

// Posts the raw line with PostForm, bypassing the helpers, and classifies it the way the client
// would; the closing data request shows that the bad request left the service answering.
TEST_P(MalformedRequest, GetsAStatusTheClientIgnores)
{
    ASSERT_TRUE(LoginDemo());
    const protocol::Reply reply =
        protocol::ClassifyReply(protocol::PostForm(running.baseUrl(), {GetParam().line}));
    // A status that the client's chart and statistics requests pass by without a word.
    ASSERT_EQ(reply.kind, protocol::ReplyKind::Status);
    EXPECT_GE(reply.status, service::kStatusBadMember);
    // and the service is still there
    EXPECT_EQ(StatusOf(Send(DataEnvelope(4, kDemo, QLatin1String(kDemoSn)))), 0);
}

INSTANTIATE_TEST_SUITE_P(ServiceProtocol, MalformedRequest, ::testing::ValuesIn(MalformedRows()), CaseName());

// 50 threads send 6 requests each, 300 in all, rotated by (c + i) % 3 over a chart that must equal
// the reference, a ranking that must succeed, and a sign-up. The atomic counter collects failures
// from every thread.
TEST(ServiceProtocol, FiftyClientsAtOnceAllGetTheirAnswers)
{
    RunningService running;
    ASSERT_TRUE(LoginDemo());
    const auto reference = Send(DataEnvelope(4, kDemo, QLatin1String(kDemoSn), "qh_pta"));
    ASSERT_EQ(StatusOf(reference), 0);
    std::atomic<int> wrong{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 50; ++c) {
        clients.emplace_back([&, c] {
            for (int i = 0; i < 6; ++i) {
                switch ((c + i) % 3) {
                case 0:
                    wrong +=
                        Send(DataEnvelope(4, kDemo, QLatin1String(kDemoSn), "qh_pta")) == reference ? 0 : 1;
                    break;
                case 1:
                    wrong += StatusOf(Send(DataEnvelope(7, kDemo, QLatin1String(kDemoSn)))) == 0 ? 0 : 1;
                    break;
                default:
                    // The number is "1370" followed by c * 10 + i padded to seven digits; for c =
                    // 12 and i = 3 that is 13700000123. Because i stays below 10, no two sign-ups
                    // share a number.
                    wrong += StatusOf(Send(SignUpEnvelope(
                                 QStringLiteral("1370%1").arg(c * 10 + i, 7, 10, QLatin1Char('0')),
                                 QStringLiteral("pw%1").arg(i)))) == 0
                                 ? 0
                                 : 1;
                }
            }
        });
    }
    for (std::thread& t : clients)
        t.join();
    EXPECT_EQ(wrong, 0);
}

namespace {

// Encodes a single form line as the POST body the client sends.
QByteArray FormOf(const RequestEnvelope& envelope)
{
    return protocol::EncodeFormBody({envelope.formLine()});
}

struct AtOnceCase
{
    const char* name;
    QByteArray body;
    bool atOnce;
};

// The four data requests and a body without a data field expect an immediate answer; login,
// sign-up, password change and both signal-record requests expect none.
std::vector<AtOnceCase> AtOnceRows()
{
    const QString sn = QLatin1String(kDemoSn);
    return {
        {"fifteen-minute chart", FormOf(DataEnvelope(4, kDemo, sn)), true},
        {"23-day chart", FormOf(DataEnvelope(6, kDemo, sn)), true},
        {"daily ranking", FormOf(DataEnvelope(7, kDemo, sn)), true},
        {"variety days", FormOf(DataEnvelope(8, kDemo, sn)), true},
        {"no data field", "other=1", true},
        {"login", FormOf(LoginEnvelope(kDemo, kDemoPassword, sn)), false},
        {"sign-up", FormOf(SignUpEnvelope(QStringLiteral("13700000001"), QStringLiteral("pw1"))), false},
        {"change of password", FormOf(protocol::ChangePasswordRequest(kDemo, QStringLiteral("new1"), sn)),
         false},
        {"signal records of a date",
         FormOf(protocol::SignalRecordsRequest(protocol::RequestCode::LongShortSignals, kDemo, "2026-11-02",
                                               sn)),
         false},
        {"merged signals",
         FormOf(
             protocol::SignalRecordsRequest(protocol::RequestCode::MergedSignals, kDemo, "2026-12-10", sn)),
         false},
    };
}

class AnsweredAtOnce : public ::testing::TestWithParam<AtOnceCase>
{
protected:
    RunningService running;
};

} // namespace

// When answerAtOnce gives an answer, handleForm must give the same status and body. The final
// login shows that asking about the password-change body did not carry it out.
TEST_P(AnsweredAtOnce, OnlyWhenTheRequestTakesNoWaiting)
{
    const AtOnceCase& c = GetParam();
    ASSERT_TRUE(LoginDemo());
    service::RequestHandler& handler = running.service().handler();
    const std::optional<service::HttpAnswer> answer = handler.answerAtOnce(c.body);
    ASSERT_EQ(answer.has_value(), c.atOnce);
    if (answer) {
        const service::HttpAnswer full = handler.handleForm(c.body);
        EXPECT_EQ(answer->status, full.status);
        EXPECT_EQ(answer->body, full.body) << "the same answer either way";
    }
    EXPECT_TRUE(LoginDemo()) << "the password was not changed by asking";
}

INSTANTIATE_TEST_SUITE_P(ServiceProtocol, AnsweredAtOnce, ::testing::ValuesIn(AtOnceRows()), CaseName());

// The last request puts a Chinese name where a variety code belongs and gets kStatusBadMember,
// while the extra "note" member in the one before it is ignored.
TEST(ServiceProtocol, RequestTextIsReadAsGbk)
{
    // A password of Chinese characters travels as Base64 of its GBK bytes.
    RunningService running;
    const QString number = QStringLiteral("13512345678");
    ASSERT_EQ(StatusOf(Send(SignUpEnvelope(number, QStringLiteral("密码ab")))), 0);
    EXPECT_EQ(StatusOf(Send(LoginEnvelope(number, QStringLiteral("密码ab"), QLatin1String(kDemoSn)))), 0);
    // and a Chinese member value does not upset the parser
    RequestEnvelope e = DataEnvelope(8, number, QLatin1String(kDemoSn), "qh_boli");
    e.set(QStringLiteral("note"), QStringLiteral("玻璃"));
    EXPECT_EQ(StatusOf(Send(e)), 0);
    EXPECT_EQ(StatusOf(Send(DataEnvelope(8, number, QLatin1String(kDemoSn), QStringLiteral("玻璃")))),
              service::kStatusBadMember);
}

// Padding of kMaxBodyBytes characters alone already pushes the encoded body past the limit, so no
// reply comes; 1000 characters fit.
TEST(ServiceProtocol, OversizedBodiesAreRefused)
{
    RunningService running;
    ASSERT_TRUE(LoginDemo());
    RequestEnvelope big = DataEnvelope(7, kDemo, QLatin1String(kDemoSn));
    big.set(QStringLiteral("padding"), QString(service::kMaxBodyBytes, QLatin1Char('x')));
    EXPECT_FALSE(Send(big));
    RequestEnvelope fits = DataEnvelope(7, kDemo, QLatin1String(kDemoSn));
    fits.set(QStringLiteral("padding"), QString(1000, QLatin1Char('x')));
    EXPECT_EQ(StatusOf(Send(fits)), 0);
}

// The reply has 23 slots; each d slot holds 8 integers and each k slot 4. With the clock at 14:20,
// slots 1 to 20 have a nonzero third value and the rest are all zeros.
TEST(ServiceProtocol, FifteenMinuteReplyCarriesEveryMemberInItsForm)
{
    RunningService running(QStringLiteral("2026-12-10 14:20:00"));
    ASSERT_TRUE(LoginDemo());
    const auto reply = Send(DataEnvelope(4, kDemo, QLatin1String(kDemoSn), "qh_chunjian", "2026-12-10"));
    ASSERT_EQ(StatusOf(reply), 0);
    const QJsonObject d = reply->value("d").toObject();
    const QJsonObject k = reply->value("k").toObject();
    ASSERT_EQ(d.size(), 23);
    ASSERT_EQ(k.size(), 23);
    QList<qint64> v;
    for (int slot = 1; slot <= 23; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_TRUE(SplitInts(d.value(QStringLiteral("t%1").arg(slot)).toString(), &v));
        EXPECT_EQ(v.size(), 8);
        ASSERT_TRUE(SplitInts(k.value(QStringLiteral("t%1").arg(slot)).toString(), &v));
        ASSERT_EQ(v.size(), 4);
        // 14:20: slots up to 14:15 (slot 20) have traded, the rest are zeros
        if (slot <= 20)
            EXPECT_GT(v[2], 0);
        else
            EXPECT_EQ(v, QList<qint64>({0, 0, 0, 0}));
    }
    ASSERT_TRUE(SplitInts(reply->value("b").toString(), &v));
    EXPECT_EQ(v.size(), 23);
    for (const qint64 close : v)
        EXPECT_GT(close, 0);
    ASSERT_TRUE(SplitInts(reply->value("div").toString(), &v));
    ASSERT_EQ(v.size(), 2);
    EXPECT_GT(v[0], 1600);
    EXPECT_GT(v[1], 0);
    EXPECT_TRUE(reply->value("s").toString().startsWith(QStringLiteral("纯碱 2026-12-10")));
}

// Each d slot splits on commas into 9 items, and the ninth is the day caption. A night-session
// variety's last caption is the Monday after the weekend and the one before it the Friday, while a
// day-only variety ends on the Friday.
TEST(ServiceProtocol, TwentyThreeDayReplyEndsAtTheLatestDataWithDayCaptions)
{
    // Saturday morning: Friday evening's night session already belongs to Monday.
    RunningService running(QStringLiteral("2026-12-12 10:00:00"));
    ASSERT_TRUE(LoginDemo());
    auto captionsOf = [](const char* variety) {
        const auto reply = Send(DataEnvelope(6, kDemo, QLatin1String(kDemoSn), QLatin1String(variety)));
        EXPECT_EQ(StatusOf(reply), 0);
        QStringList captions;
        if (!reply)
            return captions;
        const QJsonObject d = reply->value("d").toObject();
        QList<qint64> v;
        for (int day = 1; day <= 23; ++day) {
            const QStringList items =
                d.value(QStringLiteral("t%1").arg(day)).toString().split(QLatin1Char(','));
            EXPECT_EQ(items.size(), 9);
            captions << items.value(8);
            EXPECT_TRUE(
                SplitInts(reply->value("k").toObject().value(QStringLiteral("t%1").arg(day)).toString(), &v));
            EXPECT_GT(v.value(3), 0) << "low of day " << day;
        }
        EXPECT_TRUE(SplitInts(reply->value("b").toString(), &v));
        EXPECT_EQ(v.size(), 23);
        return captions;
    };
    const QStringList night = captionsOf("qh_hutong");
    ASSERT_EQ(night.size(), 23);
    EXPECT_EQ(night[22], "12-14");
    EXPECT_EQ(night[21], "12-11");
    EXPECT_EQ(night[16], "12-04"); // the weekend is skipped
    EXPECT_EQ(night[0], "11-12");
    const QStringList dayOnly = captionsOf("qh_jidan");
    ASSERT_EQ(dayOnly.size(), 23);
    EXPECT_EQ(dayOnly[22], "12-11");
}

// The ranking lists every catalogue variety in catalogue order, and weekend dates get status 5.
// The day list holds 23 dates ending on the clock's day, and its string comparison works because
// year-month-day strings sort in date order.
TEST(ServiceProtocol, RankingsListEveryVarietyAndTwentyThreeDays)
{
    RunningService running(QStringLiteral("2026-12-10 16:00:00"));
    ASSERT_TRUE(LoginDemo());
    const auto daily = Send(DataEnvelope(7, kDemo, QLatin1String(kDemoSn), {}, "2026-12-09"));
    ASSERT_EQ(StatusOf(daily), 0);
    const QJsonArray rows = daily->value("data").toArray();
    ASSERT_EQ(rows.size(), protocol::VarietyCatalogue::kSize);
    QList<qint64> v;
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows[i].toObject();
        EXPECT_EQ(row.value("pname").toString(), protocol::VarietyCatalogue::instance().nameAt(i));
        ASSERT_TRUE(SplitInts(row.value("p").toString(), &v));
        ASSERT_EQ(v.size(), 2);
        EXPECT_GT(v[0], 0);
        ASSERT_TRUE(SplitInts(row.value("z").toString(), &v));
        EXPECT_EQ(v.size(), 4);
        ASSERT_TRUE(SplitInts(row.value("s").toString(), &v));
        EXPECT_EQ(v.size(), 4);
    }
    EXPECT_EQ(StatusOf(Send(DataEnvelope(7, kDemo, QLatin1String(kDemoSn), {}, "2026-12-12"))), 5);
    EXPECT_EQ(StatusOf(Send(DataEnvelope(7, kDemo, QLatin1String(kDemoSn), {}, "2026-12-14"))), 5);

    const auto days = Send(DataEnvelope(8, kDemo, QLatin1String(kDemoSn), "qh_jidan"));
    ASSERT_EQ(StatusOf(days), 0);
    const QJsonArray list = days->value("data").toArray();
    ASSERT_EQ(list.size(), 23);
    EXPECT_EQ(list.last().toObject().value("date").toString(), "2026-12-10");
    EXPECT_LT(list.first().toObject().value("date").toString(),
              list.last().toObject().value("date").toString());
}

TEST(ServiceProtocol, MessageGatewayChecksTheRequestAndPrintsTheCode)
{
    RunningService running;
    const QString number = QStringLiteral("13512345678");
    // Builds the gateway's JSON message for number with the given check and the code the console
    // must show.
    auto body = [&](const QString& check) {
        return QStringLiteral(R"({"touser":"%1","check":"%2","template_id":"2","data":{"code":"604213"}})")
            .arg(number, check);
    };
    const QString check = protocol::GatewayCheck(number, QStringLiteral("qvd"));
    // Worked case: for 13512345678 the check is the last four hex characters of the MD5 of the
    // number without its first and last digit, followed by the token.
    EXPECT_EQ(check, protocol::Md5Hex(QStringLiteral("351234567qvd")).right(4));

    const protocol::TransportResult good =
        protocol::PostForm(running.gatewayUrl() + "?access_token=qvd&cid=2", {body(check)});
    EXPECT_TRUE(good.ok() && !good.body().isEmpty());
    EXPECT_TRUE(running.consoleLines().join('\n').contains("604213"));

    struct Case
    {
        const char* name;
        QString query;
        QString body;
    };
    // Chooses a check that cannot equal the right one.
    const QString wrong = check == QLatin1String("0000") ? QStringLiteral("1111") : QStringLiteral("0000");
    const Case refused[] = {
        {"wrong check", "?access_token=qvd&cid=2", body(wrong)},
        {"check for another token", "?access_token=abc&cid=2", body(check)},
        {"no token", "?cid=2", body(check)},
        {"no cid", "?access_token=qvd", body(check)},
        {"not JSON", "?access_token=qvd&cid=2", "touser"},
        {"no code", "?access_token=qvd&cid=2",
         QStringLiteral(R"({"touser":"%1","check":"%2","template_id":"2"})").arg(number, check)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(IsRefusal(protocol::PostForm(running.gatewayUrl() + c.query, {c.body})));
    }
    // Only the accepted message may have reached the console; none of the refused ones print.
    EXPECT_EQ(running.consoleLines().size(), 1);
}

TEST(ServiceProtocol, MessageGatewayWithAConfiguredTokenAcceptsOnlyIt)
{
    // With a configured gateway token only that token is accepted, and the fallback "qvd" is
    // refused.
    RunningService running(QStringLiteral("2026-12-10 14:20:00"), {QStringLiteral("--gateway-token"), "xyz"});
    const QString number = QStringLiteral("13512345678");
    auto post = [&](const QString& token) {
        const QString body =
            QStringLiteral(R"({"touser":"%1","check":"%2","template_id":"2","data":{"code":"1"}})")
                .arg(number, protocol::GatewayCheck(number, token));
        return protocol::PostForm(running.gatewayUrl() + "?access_token=" + token + "&cid=2", {body});
    };
    EXPECT_TRUE(post(QStringLiteral("xyz")).ok());
    EXPECT_TRUE(IsRefusal(post(QStringLiteral("qvd"))));
}

TEST(ServiceProtocol, MessageGatewayPrintsOnlyCodesOfDigits)
{
    // The console is where a demo user reads the code, next to the service's own lines.
    RunningService running;
    const QString number = QStringLiteral("13512345678");
    // Calls handleGateway directly with a GBK body, skipping HTTP, so the answer's status and body
    // can be read as they are.
    auto post = [&](const QString& touser, const QString& code) {
        const QJsonObject message{{"touser", touser},
                                  {"check", protocol::GatewayCheck(touser, QStringLiteral("qvd"))},
                                  {"template_id", "2"},
                                  {"data", QJsonObject{{"code", code}}}};
        return running.service().handler().handleGateway(
            QStringLiteral("qvd"), QStringLiteral("2"),
            protocol::ToGbk(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact))));
    };
    struct Case
    {
        const char* name;
        QString code;
    };
    // Each refused code gets 400 with errcode 40007, a non-empty errmsg and nothing printed, so a
    // code cannot add lines of its own to the console.
    const Case refused[] = {
        {"a line break and a made-up line", "604213\ndemo account   13912345678  password demo123"},
        {"a carriage return", "604213\r"},
        {"letters", "60a213"},
        {"a blank inside", "604 213"},
        {"full-width digits", QStringLiteral("６０４２１３")},
        {"seventeen digits", "12345678901234567"},
        {"nothing", ""},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const service::HttpAnswer answer = post(number, c.code);
        EXPECT_EQ(answer.status, 400);
        const QJsonObject reply = QJsonDocument::fromJson(answer.body).object();
        EXPECT_EQ(reply.value("errcode").toInt(), 40007);
        EXPECT_FALSE(reply.value("errmsg").toString().isEmpty());
        EXPECT_TRUE(running.consoleLines().isEmpty()) << running.consoleLines().join('|').toStdString();
    }

    struct Sent
    {
        const char* name;
        QString touser;
        QString code;
    };
    // One to sixteen ASCII digits are accepted, and a touser ending in a line break still prints
    // as the bare number on one line.
    const Sent sent[] = {
        {"one digit", number, "1"},
        {"the six digits the client sends", number, "604213"},
        {"sixteen digits", number, "1234567890123456"},
        {"a number with a line break after it", number + "\n", "604213"},
    };
    for (const Sent& s : sent) {
        SCOPED_TRACE(s.name);
        const qsizetype before = running.consoleLines().size();
        EXPECT_EQ(post(s.touser, s.code).status, 200);
        ASSERT_EQ(running.consoleLines().size(), before + 1);
        EXPECT_EQ(running.consoleLines().last(), "gateway: verification code " + s.code + " for " + number);
    }
}
