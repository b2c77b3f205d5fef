#include "protocol/Reply.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace orvandel::protocol;

TEST(Reply, ReadStatus)
{
    QJsonObject o;
    EXPECT_EQ(ReadStatus(o), 0);
    o["zt"] = 5;
    EXPECT_EQ(ReadStatus(o), 5);
    o["zt"] = "3";
    EXPECT_EQ(ReadStatus(o), 3);
    o["zt"] = "three";
    EXPECT_EQ(ReadStatus(o), -1);
    o["zt"] = QJsonArray{};
    EXPECT_EQ(ReadStatus(o), -1);
}

TEST(Reply, Classification)
{
    struct Case {
        const char* name;
        QByteArray body;
        ReplyKind kind;
        int status;
    } cases[] = {
        {"success", R"({"zt":0,"d":{}})", ReplyKind::Status, 0},
        {"no status reads as success", R"({"d":{}})", ReplyKind::Status, 0},
        {"logged in elsewhere", R"({"zt":3})", ReplyKind::Status, 3},
        {"status as text", R"({"zt":" 5 "})", ReplyKind::Status, 5},
        {"empty body", "", ReplyKind::NoReply, 0},
        {"not UTF-8", "{\"a\":\"\xB4\xBF\"}", ReplyKind::NoReply, 0},
        {"a JSON array", "[1,2]", ReplyKind::Malformed, 0},
        {"HTML", "<html>", ReplyKind::Malformed, 0},
        {"cut short", R"({"zt":0,)", ReplyKind::Malformed, 0},
    };
    for (const Case& c : cases) {
        const Reply reply = ClassifyReply(c.body);
        EXPECT_EQ(reply.kind, c.kind) << c.name;
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_EQ(reply.succeeded(), c.kind == ReplyKind::Status && c.status == 0) << c.name;
        EXPECT_EQ(reply.problem.isEmpty(), c.kind == ReplyKind::Status) << c.name;
    }
}

TEST(Reply, MembersPassThroughGbk)
{
    const Reply reply = ClassifyReply(QString(R"({"pname":"纯碱😀","s":"a/b=c"})").toUtf8());
    ASSERT_EQ(reply.kind, ReplyKind::Status);
    // What GBK cannot hold becomes "?", as everywhere in the program's text.
    EXPECT_EQ(reply.members.value(field::varietyName).toString(), "纯碱?");
    EXPECT_EQ(reply.members.value(field::summary).toString(), "a/b=c");
}
