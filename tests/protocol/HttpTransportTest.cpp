#include "protocol/FormEncoding.h"
#include "protocol/Gbk.h"
#include "protocol/RequestEnvelope.h"
#include "protocol/http/HttpTransport.h"
#include "testing/ScriptedHttpServer.h"
#include "testing/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace orvandel;
using namespace orvandel::protocol;
using orvandel::test::ScriptedHttpServer;

namespace {

QByteArray post(const ScriptedHttpServer& server, const QString& line = "data={}")
{
    return PostForm(QString::fromLatin1(server.url()), {line});
}

} // namespace

TEST(PostForm, PostsTheFormLineAsHttp10AndReturnsTheReply)
{
    ScriptedHttpServer server([](const auto&, auto& out) {
        out.send(ScriptedHttpServer::reply(200, R"({"zt":0,"currtime":"2026-12-11 10:00:00"})"));
    });
    EXPECT_EQ(post(server), R"({"zt":0,"currtime":"2026-12-11 10:00:00"})");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/QH");
    EXPECT_TRUE(requests[0].headers.startsWith("POST /QH HTTP/1.0\r\n"));
    EXPECT_TRUE(requests[0].headers.contains("Content-Type: application/x-www-form-urlencoded"));
    EXPECT_EQ(requests[0].body, "data=%7B%7D");
}

TEST(PostForm, LoginBodyIsEncodedByteForByte)
{
    ScriptedHttpServer server([](const auto&, auto& out) { out.send(ScriptedHttpServer::reply(200, "{}")); });
    RequestEnvelope env(RequestCode::Login, "13800138000");
    env.set("psw", "YWE/YWE=").set("ver", "1.8.1").set("tname", "纯碱 a").set("sn", "dd4b21e9");
    post(server, env.formLine());
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray body = server.requests()[0].body;
    EXPECT_EQ(body, "data=%7B%22f%22%3A1%2C%22phone%22%3A%2213800138000%22%2C%22psw%22%3A%22YWE%5C%2FYWE%3D%22%2C"
                    "%22ver%22%3A%221%2E8%2E1%22%2C%22tname%22%3A%22%B4%BF%BC%EE+a%22%2C%22sn%22%3A%22dd4b21e9%22%7D");
    // and the service reads it back as the same JSON, "=" and "/" included
    EXPECT_EQ(FromGbk(DecodeFormValue(body.mid(5))), env.serialize());
}

TEST(PostForm, LineWithoutEqualsSignIsPostedUnchanged)
{
    ScriptedHttpServer server([](const auto&, auto& out) { out.send(ScriptedHttpServer::reply(200, "ok")); });
    post(server, R"({"mobile":"13800138000","content":"验证码"})");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].body, ToGbk(R"({"mobile":"13800138000","content":"验证码"})"));
}

TEST(PostForm, ReplyBytesComeBackAsSent)
{
    const QByteArray body = QString(R"({"pname":"纯碱😀"})").toUtf8() + "\xB4\xBF";
    ScriptedHttpServer server([&](const auto&, auto& out) { out.send(ScriptedHttpServer::reply(200, body)); });
    EXPECT_EQ(post(server), body);
}

TEST(PostForm, FailuresGiveAnEmptyBody)
{
    struct Case {
        const char* name;
        ScriptedHttpServer::Handler handler;
    } cases[] = {
        {"404", [](const auto&, auto& out) { out.send(ScriptedHttpServer::reply(404, "{\"zt\":0}")); }},
        {"500", [](const auto&, auto& out) { out.send(ScriptedHttpServer::reply(500, "{\"zt\":0}")); }},
        {"closed without reply", [](const auto&, auto&) {}},
        {"closed mid-body",
         [](const auto&, auto& out) {
             out.send("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n{\"zt\":0,");
         }},
        {"garbage status line", [](const auto&, auto& out) { out.send("NOT HTTP AT ALL\r\n\r\n"); }},
    };
    for (const Case& c : cases) {
        ScriptedHttpServer server(c.handler);
        EXPECT_EQ(post(server), QByteArray()) << c.name;
    }
}

TEST(PostForm, NoServerGivesAnEmptyBody)
{
    const auto port = orvandel::test::FreeTcpPort();
    EXPECT_EQ(PostForm(QString("http://127.0.0.1:%1/QH").arg(port), {"data={}"}), QByteArray());
}

TEST(PostForm, StallInTheMiddleOfABodyEndsAfterTheStallLimit)
{
    ScriptedHttpServer server([](const auto&, auto& out) {
        out.send("HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n{\"zt\":0,");
        out.stall(5000);
        out.send("\"x\":1}      ");
    });
    // The server would complete the body after 5 s; an empty reply shows the client gave up first.
    EXPECT_EQ(post(server), QByteArray());
}

TEST(PostForm, FollowsFifteenRedirectsButNotSixteen)
{
    // Hop n redirects to hop n+1 until hop `chain`, which answers.
    for (int chain : {15, 16}) {
        ScriptedHttpServer server([chain](const auto& request, auto& out) {
            const int hop = request.path.mid(request.path.lastIndexOf('/') + 1).toInt();
            if (hop >= chain) {
                out.send(ScriptedHttpServer::reply(200, R"({"zt":0})"));
                return;
            }
            out.send("HTTP/1.0 302 Found\r\nLocation: /r/" + QByteArray::number(hop + 1) +
                     "\r\nContent-Length: 0\r\n\r\n");
        });
        const QByteArray reply = PostForm(QString::fromLatin1(server.url("/r/0")), {"data={}"});
        EXPECT_EQ(reply, chain == 15 ? QByteArray(R"({"zt":0})") : QByteArray()) << chain;
        EXPECT_EQ(server.requests().size(), 16) << chain;
    }
}

TEST(HttpTransport, ReachesEachEndpointAtTheAddressOfTheEnvironment)
{
    ScriptedHttpServer server([](const auto& request, auto& out) {
        out.send(ScriptedHttpServer::reply(200, "reply to " + request.path));
    });
    const QByteArray port = QByteArray::number(server.port());
    orvandel::test::ScopedEnv host("ORVANDEL_SERVICE_HOST", "127.0.0.1");
    orvandel::test::ScopedEnv servicePort("ORVANDEL_SERVICE_PORT", port);
    orvandel::test::ScopedEnv picturePort("ORVANDEL_PICTURE_PORT", port);
    orvandel::test::ScopedEnv gateway("ORVANDEL_GATEWAY_URL", "http://127.0.0.1:" + port + "/message/sendmessage");

    HttpTransport transport;
    EXPECT_EQ(transport.post(RequestEnvelope(RequestCode::DailyRanking, "13800138000")), "reply to /QH");
    EXPECT_EQ(transport.postToGateway(R"({"touser":"13800138000"})"),
              "reply to /message/sendmessage?access_token=qvd&cid=2");
    EXPECT_EQ(transport.downloadGroupPicture(), "reply to /down/wx.jpg");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "data=%7B%22f%22%3A7%2C%22phone%22%3A%2213800138000%22%7D");
    EXPECT_EQ(requests[1].body, R"({"touser":"13800138000"})");
    EXPECT_EQ(requests[2].method, "GET");
}
