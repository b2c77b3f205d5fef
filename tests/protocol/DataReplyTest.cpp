/*
 * Tests how ReactToDataReply turns a reply text into a ReplyOutcome, and what boxes and exits it
 * causes, with recorders capturing both in place of real dialogs and process ends. ReadStatus
 * reads the status field "zt" as 0 when absent and accepts a number or a numeric string. The table
 * fixes the reactions. Status 0 or no status is success. Status 3 shows a notice and asks for exit
 * code 0 even when quiet. Status 5 shows a no-data note unless quiet. Other statuses stay silent.
 * Empty text is a network failure with a box unless quiet. Non-object JSON or non-JSON is
 * malformed.
 */
#include "platform/widgets/MessageBoxes.h"
#include "testing/MessageRecorder.h"
#include "platform/ProcessExit.h"
#include "testing/ExitRecorder.h"
#include "protocol/DataReply.h"

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::protocol;

TEST(DataReply, ReadStatus)
{
    QJsonObject o;
    EXPECT_EQ(ReadStatus(o), 0);
    o["zt"] = 5;
    EXPECT_EQ(ReadStatus(o), 5);
    o["zt"] = "3";
    EXPECT_EQ(ReadStatus(o), 3);
}

TEST(DataReply, Reactions)
{
    struct Case {
        const char* reply;
        bool quiet;
        ReplyOutcome outcome;
        QStringList messages;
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
        {"<html>", false, ReplyOutcome::Malformed, {}, {}},
    };
    for (const Case& c : cases) {
        // Fresh recorders for each row, so each row's boxes and exits are compared on their own.
        test::MessageRecorder boxes;
        test::ExitRecorder exits;
        DataReplyOptions options;
        options.quiet = c.quiet;
        const DataReply reply = ReactToDataReply(QString::fromUtf8(c.reply), options);
        EXPECT_EQ(reply.outcome, c.outcome) << c.reply;
        EXPECT_EQ(boxes.texts(), c.messages) << c.reply;
        EXPECT_EQ(exits.codes, c.exits) << c.reply;
    }
}

TEST(DataReply, SuccessCarriesTheObjectAndErrorsUseTheirBoxes)
{
    test::MessageRecorder boxes;
    const DataReply ok = ReactToDataReply(R"({"zt":0,"b":"1,2"})");
    // On success the parsed object is handed back whole, so callers read their fields from it.
    EXPECT_TRUE(ok.succeeded());
    EXPECT_EQ(ok.object.value("b").toString(), "1,2");

    ReactToDataReply("");
    ASSERT_EQ(boxes.entries.size(), 1);
    EXPECT_EQ(boxes.entries[0].kind, "error");

    test::ExitRecorder exits;
    DataReplyOptions options;
    options.loggedElsewhereText = "账号已在其它地点登陆,请退出";
    ReactToDataReply(R"({"zt":3})", options);
    // The logged-elsewhere notice is an info box whose text comes from the options rather than a
    // fixed string.
    EXPECT_EQ(boxes.entries.last().kind, "info");
    EXPECT_EQ(boxes.entries.last().text, "账号已在其它地点登陆,请退出");
}
