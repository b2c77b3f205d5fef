/*
 * Checks ReactToDataReply on replies parsed by ClassifyReply: the outcome it returns, the message
 * boxes it shows and the exit codes it asks for, with quiet on and off. Each row gets a fresh
 * MessageRecorder and ExitRecorder, so only that row's boxes and exits are compared.
 */
#include "session/ReplyReaction.h"
#include "testing/ExitRecorder.h"
#include "testing/MessageRecorder.h"

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::session;
using protocol::ClassifyReply;

TEST(ReplyReaction, Reactions)
{
    struct Case {
        const char* reply;
        bool quiet;
        ReplyOutcome outcome;
        QStringList messages;
        // Requested exit codes; only the logged-elsewhere rows expect one, code 0, whether quiet
        // or not.
        std::vector<int> exits;
    } cases[] = {
        {R"({"zt":0,"d":{}})", false, ReplyOutcome::Success, {}, {}},
        {R"({"d":{}})", false, ReplyOutcome::Success, {}, {}},
        {R"({"zt":3})", false, ReplyOutcome::LoggedElsewhere, {"账号已在其它地点登陆,可重新登陆!"}, {0}},
        {R"({"zt":3})", true, ReplyOutcome::LoggedElsewhere, {"账号已在其它地点登陆,可重新登陆!"}, {0}},
        {R"({"zt":5})", false, ReplyOutcome::NoData, {"无该日期的数据"}, {}},
        {R"({"zt":5})", true, ReplyOutcome::NoData, {}, {}},
        {R"({"zt":7})", false, ReplyOutcome::OtherStatus, {}, {}},
        {"", false, ReplyOutcome::NetworkFailure, {"网络可能异常"}, {}},
        {"", true, ReplyOutcome::NetworkFailure, {}, {}},
        {"[1,2]", false, ReplyOutcome::Malformed, {}, {}},
        {R"({"zt":2.5})", false, ReplyOutcome::Malformed, {}, {}},
        {R"({"zt":4294967296})", false, ReplyOutcome::Malformed, {}, {}},
        {"<html>", false, ReplyOutcome::Malformed, {}, {}},
        // Something arrived, so the network is fine: unreadable text is malformed, and silent.
        {"{\"zt\":0,\"data\":\"\xB4\xBF\"}", false, ReplyOutcome::Malformed, {}, {}},
    };
    for (const Case& c : cases) {
        test::MessageRecorder boxes;
        test::ExitRecorder exits;
        ReactionOptions options;
        options.quiet = c.quiet;
        // quiet silences the no-data and network-failure boxes, but not the logged-elsewhere box
        // or its exit.
        EXPECT_EQ(ReactToDataReply(ClassifyReply(c.reply), options), c.outcome) << c.reply;
        EXPECT_EQ(boxes.texts(), c.messages) << c.reply;
        EXPECT_EQ(exits.codes, c.exits) << c.reply;
    }
}

TEST(ReplyReaction, ErrorsUseTheirBoxesAndTheLoggedElsewhereTextIsTheCallers)
{
    test::MessageRecorder boxes;
    // With default options an empty reply shows exactly one box, of kind error.
    ReactToDataReply(ClassifyReply(""));
    ASSERT_EQ(boxes.entries.size(), 1);
    EXPECT_EQ(boxes.entries[0].kind, "error");

    test::ExitRecorder exits;
    ReactionOptions options;
    // A caller's text replaces the default logged-elsewhere message; it is shown in an info box
    // and exit code 0 is still requested.
    options.loggedElsewhereText = "账号已在其它地点登陆,请退出";
    ReactToDataReply(ClassifyReply(R"({"zt":3})"), options);
    EXPECT_EQ(boxes.entries.last().kind, "info");
    EXPECT_EQ(boxes.entries.last().text, "账号已在其它地点登陆,请退出");
    EXPECT_EQ(exits.codes, std::vector<int>{0});
}
