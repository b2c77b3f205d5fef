/*
 * Checks how ReadDataReply turns a classified reply to a data request into an outcome, an optional
 * user notice and an account revocation on a Session. Each case builds a fresh SessionFixture,
 * feeds ClassifyReply either raw reply text or a transport result, and watches the Session's
 * accountRevoked signal through a QSignalSpy. DataReplyOptions decide whether notices are given
 * and which text a revocation carries. Every failed transport maps to the same network-failure
 * notice, while the log keeps its own cause. The last test shows notices reaching recorded message
 * boxes through ShowNotice.
 */
#include "session/Notices.h"
#include "session/Session.h"
#include "settings/AlertSettings.h"
#include "testing/FakeTransport.h"
#include "testing/LogCapture.h"
#include "testing/MessageRecorder.h"
#include "testing/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::session;
using protocol::ClassifyReply;

namespace {

// Members are built in declaration order, so the temporary settings exist before the alert
// settings and the Session made over them.
struct SessionFixture
{
    test::TemporarySettings settings;
    test::FakeTransport transport;
    settings::AlertSettings alerts;
    Session session{transport, alerts};
};

// The first argument of each accountRevoked emission, as text, in emission order.
QStringList RevocationTexts(const QSignalSpy& spy)
{
    QStringList texts;
    for (const QList<QVariant>& arguments : spy)
        texts << arguments.at(0).toString();
    return texts;
}

} // namespace

TEST(DataReplies, OutcomesNoticesAndRevocations)
{
    using Kind = Notice::Kind;
    const QString elsewhere = "账号已在其它地点登陆,可重新登陆!";
    struct Case
    {
        const char* reply;
        // Quiet drops the NoData and NetworkFailure notices but not the revocation on
        // LoggedElsewhere.
        bool quiet;
        // A reply without zt succeeds; an array, zt 2.5, zt 4294967296 (one past the largest
        // unsigned 32-bit value) and non-JSON text are Malformed, while empty text is
        // NetworkFailure.
        ReplyOutcome outcome;
        std::optional<Notice> notice;
        QStringList revocations;
    } cases[] = {
        {R"({"zt":0,"d":{}})", false, ReplyOutcome::Success, {}, {}},
        {R"({"d":{}})", false, ReplyOutcome::Success, {}, {}},
        // The account's end is told whether the window refreshes itself or not, by whoever ends the program.
        {R"({"zt":3})", false, ReplyOutcome::LoggedElsewhere, {}, {elsewhere}},
        {R"({"zt":3})", true, ReplyOutcome::LoggedElsewhere, {}, {elsewhere}},
        {R"({"zt":5})", false, ReplyOutcome::NoData, Notice{Kind::Information, "无该日期的数据"}, {}},
        {R"({"zt":5})", true, ReplyOutcome::NoData, {}, {}},
        {R"({"zt":7})", false, ReplyOutcome::OtherStatus, {}, {}},
        {"", false, ReplyOutcome::NetworkFailure, Notice{Kind::Error, "网络可能异常"}, {}},
        {"", true, ReplyOutcome::NetworkFailure, {}, {}},
        {"[1,2]", false, ReplyOutcome::Malformed, {}, {}},
        {R"({"zt":2.5})", false, ReplyOutcome::Malformed, {}, {}},
        {R"({"zt":4294967296})", false, ReplyOutcome::Malformed, {}, {}},
        {"<html>", false, ReplyOutcome::Malformed, {}, {}},
        // Something arrived, so the network is fine: unreadable text is malformed, and silent.
        {"{\"zt\":0,\"data\":\"\xB4\xBF\"}", false, ReplyOutcome::Malformed, {}, {}},
    };
    for (const Case& c : cases) {
        SessionFixture fixture;
        QSignalSpy revoked(&fixture.session, &Session::accountRevoked);
        DataReplyOptions options;
        options.quiet = c.quiet;
        // Seeded with a leftover notice so each case shows the call replaces or clears it, never
        // leaves it.
        std::optional<Notice> notice = Notice{Kind::Error, "left over from before"};
        EXPECT_EQ(ReadDataReply(ClassifyReply(c.reply), fixture.session, options, &notice), c.outcome)
            << c.reply;
        EXPECT_EQ(notice, c.notice) << c.reply;
        EXPECT_EQ(RevocationTexts(revoked), c.revocations) << c.reply;
        // isAccountRevoked has to agree with whether the signal fired.
        EXPECT_EQ(fixture.session.isAccountRevoked(), !c.revocations.isEmpty()) << c.reply;
    }
}

TEST(DataReplies, EveryFailedRequestIsTheSameNetworkFailureToTheUserAndItsOwnToTheLog)
{
    using Kind = protocol::TransportError::Kind;
    const struct Case
    {
        protocol::TransportResult result;
        // The cause written to the log; causes with no message of their own get fixed wording,
        // with the status code for HttpStatus.
        QString logged;
    } cases[] = {
        {protocol::TransportError{Kind::ConnectFailed, 0, "connect failed"}, "connect failed"},
        {protocol::TransportError{Kind::TimedOut, 0, "deadline passed: 20 s for the whole request"},
         "deadline passed: 20 s for the whole request"},
        {protocol::TransportError{Kind::Stalled, 0, "stall limit: no byte for 4 s"},
         "stall limit: no byte for 4 s"},
        {protocol::TransportError{Kind::TooLarge, 0, "size cap: a reply over 4194304 bytes"},
         "size cap: a reply over 4194304 bytes"},
        {protocol::TransportError{Kind::HttpStatus, 502, {}}, "status 502"},
        {protocol::TransportError{Kind::RedirectRefused, 0, "too many redirects"}, "too many redirects"},
        {protocol::TransportError{Kind::Broken, 0, {}}, "broken off"},
        // The service answered, but with nothing: as good as no reply, though the log tells them apart.
        {QByteArray(), "an empty body on a success status"},
    };
    for (const Case& c : cases) {
        // Quiet changes only the notice; the outcome and the single log line stay the same.
        for (const bool quiet : {false, true}) {
            SessionFixture fixture;
            DataReplyOptions options;
            options.quiet = quiet;
            std::optional<Notice> notice;
            // Made per iteration, so linesWith counts only this call's line and must find it
            // exactly once.
            test::LogCapture log;
            EXPECT_EQ(ReadDataReply(ClassifyReply(c.result), fixture.session, options, &notice),
                      ReplyOutcome::NetworkFailure)
                << c.logged.toStdString();
            EXPECT_EQ(notice,
                      quiet ? std::nullopt : std::optional(Notice{Notice::Kind::Error, "网络可能异常"}))
                << c.logged.toStdString();
            EXPECT_EQ(log.linesWith("a data request got no reply (" + c.logged + ")").size(), 1)
                << log.lines().join('\n').toStdString();
        }
    }
}

TEST(DataReplies, TheAccountEndsOnceWithTheFirstReadersText)
{
    SessionFixture fixture;
    QSignalSpy revoked(&fixture.session, &Session::accountRevoked);
    DataReplyOptions dayChart;
    dayChart.loggedElsewhereText = "账号已在其它地点登陆,请退出";
    std::optional<Notice> notice;
    // The first LoggedElsewhere reply revokes with this reader's own text.
    ReadDataReply(ClassifyReply(R"({"zt":3})"), fixture.session, dayChart, &notice);
    // The other replies of the moment still say so; the user is not told twice.
    EXPECT_EQ(ReadDataReply(ClassifyReply(R"({"zt":3})"), fixture.session, {}, &notice),
              ReplyOutcome::LoggedElsewhere);
    // One emission only, carrying the first text, though the second call with default options
    // still reports LoggedElsewhere.
    EXPECT_EQ(RevocationTexts(revoked), QStringList{"账号已在其它地点登陆,请退出"});
}

TEST(Notices, ShowInTheirBoxes)
{
    test::MessageRecorder boxes;
    ShowNotice(nullptr, {Notice::Kind::Error, "网络可能异常"});
    ShowNotice(nullptr, {Notice::Kind::Information, "无该日期的数据"});
    // The recorder catches both boxes: Error shows as an error box, Information as an info box.
    ASSERT_EQ(boxes.entries.size(), 2);
    EXPECT_EQ(boxes.entries[0].kind, "error");
    EXPECT_EQ(boxes.entries[0].text, "网络可能异常");
    EXPECT_EQ(boxes.entries[1].kind, "info");
    EXPECT_EQ(boxes.entries[1].text, "无该日期的数据");
}
