/*
 * Tests how a service reply is read. ReadStatus turns the `zt` member into an int status.
 * ClassifyReply sorts a raw body or a transport result into a NoReply, Malformed or Status reply,
 * and TransportError::describe names a failure. Table-driven cases trace each input to the
 * expected kind, status and problem text. A Status reply succeeds only with status 0, and -1 marks
 * a status value the program cannot read.
 */
#include "protocol/Reply.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace orvandel::protocol;

TEST(Reply, ReadStatus)
{
    struct Case
    {
        const char* name;
        QJsonValue zt; // undefined: no `zt` at all
        // The expected status is 0 when zt is absent or null. It is the value itself when zt is a
        // whole number within 32 bits or text of one, and -1 for anything else.
        int status;
    } cases[] = {
        {"missing", QJsonValue(QJsonValue::Undefined), 0},
        {"null", QJsonValue(QJsonValue::Null), 0},
        {"number", 5, 5},
        {"whole number written as a fraction", 2.0, 2},
        {"largest 32-bit", 2147483647.0, 2147483647},
        {"smallest 32-bit", -2147483648.0, -2147483647 - 1},
        {"numeric text", "3", 3},
        {"other text", "three", -1},
        {"fractional text", "2.5", -1},
        {"text beyond 32 bits", "4294967296", -1},
        {"array", QJsonArray{}, -1},
        {"boolean", true, -1},
        // A number that is no 32-bit integer is no status the program knows, never success.
        {"fraction", 2.5, -1},
        {"huge", 1e300, -1},
        {"below 32 bits", -2147483649.0, -1},
        {"beyond 32 bits", 4294967296.0, -1},
    };
    // An Undefined case leaves the member out entirely, so "missing" and "null" are distinct
    // inputs that both read as 0.
    for (const Case& c : cases) {
        QJsonObject o;
        if (!c.zt.isUndefined())
            o["zt"] = c.zt;
        EXPECT_EQ(ReadStatus(o), c.status) << c.name;
    }
}

TEST(Reply, Classification)
{
    struct Case
    {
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
        {"not UTF-8", "{\"a\":\"\xB4\xBF\"}", ReplyKind::Malformed, 0},
        {"a lone byte that is not UTF-8", "\xFF", ReplyKind::Malformed, 0},
        {"a JSON array", "[1,2]", ReplyKind::Malformed, 0},
        {"HTML", "<html>", ReplyKind::Malformed, 0},
        {"cut short", R"({"zt":0,)", ReplyKind::Malformed, 0},
        {"null status reads as success", R"({"zt":null})", ReplyKind::Status, 0},
        {"status of another type", R"({"zt":true})", ReplyKind::Status, -1},
        {"status as other text", R"({"zt":"2.5"})", ReplyKind::Status, -1},
        {"largest 32-bit status", R"({"zt":2147483647})", ReplyKind::Status, 2147483647},
        {"smallest 32-bit status", R"({"zt":-2147483648})", ReplyKind::Status, -2147483647 - 1},
        {"fractional status", R"({"zt":2.5,"currtime":"2026-12-11 10:00:00"})", ReplyKind::Malformed, 0},
        {"fraction close to success", R"({"zt":0.5})", ReplyKind::Malformed, 0},
        {"huge status", R"({"zt":1e300})", ReplyKind::Malformed, 0},
        {"status below 32 bits", R"({"zt":-2147483649})", ReplyKind::Malformed, 0},
        {"status beyond 32 bits", R"({"zt":4294967296})", ReplyKind::Malformed, 0},
    };
    for (const Case& c : cases) {
        // A bad status value is judged by its type. A boolean or non-numeric text still gives a
        // Status reply with -1. A number that is no 32-bit integer makes the whole reply Malformed
        // with status 0, even beside other valid members.
        const Reply reply = ClassifyReply(c.body);
        EXPECT_EQ(reply.kind, c.kind) << c.name;
        EXPECT_EQ(reply.status, c.status) << c.name;
        // succeeded() must hold exactly for a Status reply with status 0. Problem text must be set
        // for every kind except Status.
        EXPECT_EQ(reply.succeeded(), c.kind == ReplyKind::Status && c.status == 0) << c.name;
        EXPECT_EQ(reply.problem.isEmpty(), c.kind == ReplyKind::Status) << c.name;
    }
}

TEST(Reply, WhatARequestHandedBack)
{
    // refused carries its own text and status carries none, so the status case relies on
    // describe() building "status 500" from the code.
    const TransportError refused{TransportError::Kind::ConnectFailed, 0, "connect failed"};
    const TransportError status{TransportError::Kind::HttpStatus, 500, {}};
    struct Case
    {
        const char* name;
        TransportResult result;
        ReplyKind kind;
        QString problem;
        std::optional<TransportError> transportError;
    } cases[] = {
        {"failed request", refused, ReplyKind::NoReply, "connect failed", refused},
        {"error status", status, ReplyKind::NoReply, "status 500", status},
        {"empty body on success", QByteArray(), ReplyKind::NoReply, "an empty body on a success status", {}},
        {"reply", QByteArray(R"({"zt":5})"), ReplyKind::Status, {}, {}},
        {"not JSON", QByteArray("<html>"), ReplyKind::Malformed, "illegal value", {}},
    };
    for (const Case& c : cases) {
        // This overload takes a TransportResult made from either a TransportError or a body. A
        // failed transport becomes NoReply and keeps the error. An empty body on success becomes
        // NoReply with its own problem text. Any other body is classified as above, and for
        // "<html>" the problem is the JSON parser's message.
        const Reply reply = ClassifyReply(c.result);
        EXPECT_EQ(reply.kind, c.kind) << c.name;
        EXPECT_EQ(reply.problem, c.problem) << c.name;
        EXPECT_EQ(reply.transportError, c.transportError) << c.name;
    }
    // The status of a body handed back by a request is read as for a raw body: {"zt":5} gives 5.
    EXPECT_EQ(ClassifyReply(TransportResult(QByteArray(R"({"zt":5})"))).status, 5);
}

TEST(TransportError, DescribesItselfByItsParticularsOrItsKind)
{
    using Kind = TransportError::Kind;
    // describe() prefers the particulars text when one is given. Otherwise an HTTP status gives
    // "status N", and other kinds give a fixed phrase for the kind.
    EXPECT_EQ((TransportError{Kind::HttpStatus, 404, {}}).describe(), "status 404");
    EXPECT_EQ((TransportError{Kind::Stalled, 0, "stall limit: no byte for 4 s"}).describe(),
              "stall limit: no byte for 4 s");
    EXPECT_EQ((TransportError{Kind::ConnectFailed, 0, {}}).describe(), "connect failed");
    EXPECT_EQ((TransportError{Kind::Abandoned, 0, {}}).describe(), "abandoned");
}

TEST(Reply, MembersPassThroughGbk)
{
    const Reply reply = ClassifyReply(QString(R"({"pname":"纯碱😀","s":"a/b=c"})").toUtf8());
    ASSERT_EQ(reply.kind, ReplyKind::Status);
    // What GBK cannot hold becomes "?", as everywhere in the program's text.
    EXPECT_EQ(reply.members.value(field::varietyName).toString(), "纯碱?");
    // ASCII punctuation such as '/' and '=' passes through the GBK step unchanged.
    EXPECT_EQ(reply.members.value(field::summary).toString(), "a/b=c");
}
