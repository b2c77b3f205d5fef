#include "protocol/FormEncoding.h"
#include "protocol/Gbk.h"
#include "protocol/RequestEnvelope.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/http/HttpTransport.h"
#include "testing/CaseNames.h"
#include "testing/LogCapture.h"
#include "testing/ScriptedHttpServer.h"
#include "testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace orvandel;
using namespace orvandel::protocol;
using orvandel::test::ScriptedHttpServer;

namespace {

QByteArray post(const ScriptedHttpServer& server, const QString& line = "data={}")
{
    return PostForm(QString::fromLatin1(server.url()), {line});
}

// The most a service reply may hold; a real one is a few KB.
constexpr qsizetype kReplyCap = 4 * 1024 * 1024;

// A listening socket on loopback whose queue of connections waiting to be accepted is full and
// never drained: the kernel drops any further attempt to connect without a word, as a dead
// address does, and the caller's kernel keeps retrying for minutes.
class FullBacklogListener {
public:
    FullBacklogListener()
    {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listenFd_, 0) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        // Connect until an attempt goes unanswered: from then on the queue is full.
        for (int i = 0; i < 32 && !full_; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return;
            fillers_.push_back(fd);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
                continue;
            pollfd p{fd, POLLOUT, 0};
            full_ = ::poll(&p, 1, 500) == 0;
        }
    }
    ~FullBacklogListener()
    {
        for (const int fd : fillers_)
            ::close(fd);
        if (listenFd_ >= 0)
            ::close(listenFd_);
    }
    FullBacklogListener(const FullBacklogListener&) = delete;
    FullBacklogListener& operator=(const FullBacklogListener&) = delete;

    bool full() const { return full_; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/QH").arg(port_); }

private:
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    bool full_ = false;
    std::vector<int> fillers_;
};

// The bounds of the limit tests, short so that no test sits through the program's own seconds;
// each test names the one it is about.
PostFormLimits ShortLimits()
{
    PostFormLimits limits;
    limits.connect = std::chrono::milliseconds(1000);
    limits.deadline = std::chrono::milliseconds(15'000);
    limits.stall = std::chrono::milliseconds(2000);
    return limits;
}

QByteArray PostWithin(const ScriptedHttpServer& server, const PostFormLimits& limits)
{
    return PostForm(QString::fromLatin1(server.url()), {"data={}"}, limits);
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

TEST(PostForm, NoServerGivesAnEmptyBodyAndLogsTheRefusedAddress)
{
    orvandel::test::LogCapture log;
    const orvandel::test::HeldPort closed(orvandel::test::HeldPort::Kind::Tcp);
    const auto port = closed.number();
    EXPECT_EQ(PostForm(QString("http://127.0.0.1:%1/QH").arg(port), {"data={}"}), QByteArray());
    EXPECT_EQ(log.linesWith(QString("127.0.0.1:%1 failed after").arg(port)).filter("connect failed").size(), 1)
        << log.lines().join('\n').toStdString();
}

TEST(PostForm, StallInTheMiddleOfABodyEndsAfterTheStallLimit)
{
    ScriptedHttpServer server([](const auto&, auto& out) {
        out.send("HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n{\"zt\":0,");
        out.stall(5000);
        out.send("\"x\":1}      ");
    });
    orvandel::test::LogCapture log;
    // The server would complete the body after 5 s; an empty reply shows the client gave up first.
    EXPECT_EQ(PostWithin(server, ShortLimits()), QByteArray());
    EXPECT_EQ(log.linesWith("warning orvandel.protocol: form post to 127.0.0.1:")
                  .filter(": stall limit: no byte for 2 s")
                  .size(),
              1)
        << log.lines().join('\n').toStdString();
}

TEST(PostForm, ServerThatTricklesUnderAByteASecondIsEndedByTheStallLimit)
{
    ScriptedHttpServer server([](const auto&, auto& out) {
        out.send("HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n{\"zt\":0,\"x\":\"");
        // A byte every 1.5 s: never the stall limit's 2 s without one, but under a byte a
        // second, which curl's low-speed check ends long before the deadline.
        for (int i = 0; i < 20; ++i) {
            out.send("a");
            out.stall(1500);
        }
        out.send("\"}");
    });
    orvandel::test::LogCapture log;
    EXPECT_EQ(PostWithin(server, ShortLimits()), QByteArray());
    EXPECT_EQ(log.linesWith(": stall limit: under a byte a second for 2 s").size(), 1)
        << log.lines().join('\n').toStdString();
}

TEST(PostForm, UnansweredConnectionEndsAtTheConnectLimit)
{
    FullBacklogListener listener;
    ASSERT_TRUE(listener.full());
    orvandel::test::LogCapture log;
    EXPECT_EQ(PostForm(listener.url(), {"data={}"}, ShortLimits()), QByteArray());
    // The reason in the log shows the client gave up on its own, not that the server went.
    EXPECT_EQ(log.linesWith("connect timed out").size(), 1) << log.lines().join('\n').toStdString();
}

TEST(PostForm, ServerThatTricklesWithoutEndIsCutOffAtTheDeadline)
{
    ScriptedHttpServer server([](const auto&, auto& out) {
        out.send("HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n{\"zt\":0,\"x\":\"");
        // Four bytes a second, for two minutes, satisfy every check on stalls and slowness; only an
        // overall deadline ends this.
        for (int i = 0; i < 480; ++i) {
            out.send("a");
            out.stall(250);
        }
        out.send("\"}");
    });
    PostFormLimits limits = ShortLimits();
    limits.deadline = std::chrono::milliseconds(3000);
    orvandel::test::LogCapture log;
    EXPECT_EQ(PostWithin(server, limits), QByteArray());
    // The server would go on for two minutes: the reason in the log shows the client ended it.
    EXPECT_EQ(log.linesWith(": deadline passed: 3 s for the whole request").size(), 1)
        << log.lines().join('\n').toStdString();
}

TEST(PostForm, ReplyPastTheSizeCapGivesAnEmptyBody)
{
    const auto bodyOfSize = [](qsizetype size) { return "{\"x\":\"" + QByteArray(size - 8, 'a') + "\"}"; };
    const QByteArray head = "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n";
    const auto withLength = [&](const QByteArray& body) {
        return head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    struct Case {
        const char* name;
        QByteArray body;
        QByteArray sent;
        bool kept;
    } cases[] = {
        {"announced and sent at the cap", bodyOfSize(kReplyCap), withLength(bodyOfSize(kReplyCap)), true},
        {"announced past the cap", bodyOfSize(kReplyCap + 1), withLength(bodyOfSize(kReplyCap + 1)), false},
        {"sent past the cap without a length", bodyOfSize(kReplyCap + 1), head + "\r\n" + bodyOfSize(kReplyCap + 1),
         false},
    };
    for (const Case& c : cases) {
        ScriptedHttpServer server([&](const auto&, auto& out) { out.send(c.sent); });
        orvandel::test::LogCapture log;
        const QByteArray reply = post(server);
        EXPECT_EQ(reply.size(), c.kept ? c.body.size() : 0) << c.name;
        EXPECT_EQ(reply == c.body, c.kept) << c.name;
        EXPECT_EQ(log.linesWith(": size cap: a reply over 4194304 bytes").size(), c.kept ? 0 : 1)
            << c.name << "\n" << log.lines().join('\n').toStdString();
    }
}

TEST(PostForm, RedirectToAnotherHostFailsAndSendsItNothing)
{
    // Another port on the same machine is another host: it must not see the account's password.
    ScriptedHttpServer elsewhere(
        [](const auto&, auto& out) { out.send(ScriptedHttpServer::reply(200, R"({"zt":0})")); });
    struct Case {
        const char* name;
        QByteArray status;
        QByteArray location;
    } cases[] = {
        {"307", "307 Temporary Redirect", elsewhere.url("/QH")},
        {"308", "308 Permanent Redirect", elsewhere.url("/QH")},
        {"302", "302 Found", elsewhere.url("/QH")},
        {"another scheme", "307 Temporary Redirect",
         "ftp://127.0.0.1:" + QByteArray::number(elsewhere.port()) + "/QH"},
    };
    for (const Case& c : cases) {
        ScriptedHttpServer origin([&](const auto&, auto& out) {
            out.send("HTTP/1.0 " + c.status + "\r\nLocation: " + c.location + "\r\nContent-Length: 0\r\n\r\n");
        });
        EXPECT_EQ(post(origin, R"(data={"f":1,"psw":"c2VjcmV0"})"), QByteArray()) << c.name;
        EXPECT_EQ(origin.requests().size(), 1) << c.name;
        EXPECT_TRUE(elsewhere.requests().isEmpty()) << c.name;
    }
}

namespace {

struct RedirectCase {
    const char* name;
    QByteArray status;
    bool absolute;
    QByteArray method; // of the second request
};

std::vector<RedirectCase> RedirectWithinTheSameHostRows()
{
    return {
        {"307 to a path", "307 Temporary Redirect", false, "POST"},
        {"308 to the full address", "308 Permanent Redirect", true, "POST"},
        {"302 asks again without the form", "302 Found", false, "GET"},
    };
}

class RedirectWithinTheSameHost : public ::testing::TestWithParam<RedirectCase> {
};

} // namespace

TEST_P(RedirectWithinTheSameHost, IsFollowed)
{
    const RedirectCase& c = GetParam();
    ScriptedHttpServer server([&](const auto& request, auto& out) {
        if (request.path == "/moved") {
            out.send(ScriptedHttpServer::reply(200, R"({"zt":0})"));
            return;
        }
        const QByteArray location = c.absolute ? server.url("/moved") : QByteArray("/moved");
        out.send("HTTP/1.0 " + c.status + "\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n");
    });
    EXPECT_EQ(post(server), R"({"zt":0})");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].path, "/moved");
    EXPECT_EQ(requests[1].method, c.method);
    EXPECT_EQ(requests[1].body, c.method == "POST" ? QByteArray("data=%7B%7D") : QByteArray());
}

INSTANTIATE_TEST_SUITE_P(PostForm, RedirectWithinTheSameHost, ::testing::ValuesIn(RedirectWithinTheSameHostRows()),
                         orvandel::test::CaseName());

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

TEST(HttpTransport, LogsEachRequestsKindAddressAndOutcomeButNeverTheFormOrTheAccessToken)
{
    ScriptedHttpServer server([](const auto& request, auto& out) {
        out.send(request.path.startsWith("/QH") ? ScriptedHttpServer::reply(200, R"({"zt":0})")
                                                : ScriptedHttpServer::reply(500, "no"));
    });
    const QByteArray port = QByteArray::number(server.port());
    orvandel::test::ScopedEnv host("ORVANDEL_SERVICE_HOST", "127.0.0.1");
    orvandel::test::ScopedEnv servicePort("ORVANDEL_SERVICE_PORT", port);
    orvandel::test::ScopedEnv gateway("ORVANDEL_GATEWAY_URL", "http://127.0.0.1:" + port + "/message/sendmessage");

    const QString password = QStringLiteral("s3cret密码");
    orvandel::test::LogCapture log;
    HttpTransport transport;
    transport.post(LoginRequest("13800138000", password, "1.8.1.0", "0A1B2C3D"));
    transport.postToGateway(R"({"touser":"13800138000"})");

    const QString address = "127.0.0.1:" + QString::fromLatin1(port);
    EXPECT_EQ(log.linesWith("debug orvandel.protocol: request f=1 to " + address + " answered in").size(), 1);
    EXPECT_EQ(log.linesWith("warning orvandel.protocol: verification message to " + address).filter("status 500").size(),
              1);
    const QString all = log.lines().join('\n');
    for (const QString& secret : {password, Base64Encode(password).trimmed(),
                                  QString::fromLatin1(password.toUtf8().toBase64()), QStringLiteral("access_token"),
                                  QStringLiteral("qvd")})
        EXPECT_FALSE(all.contains(secret)) << secret.toStdString() << " in " << all.toStdString();
}

// Quitting while a request waits for a server that never answers: the transport breaks the
// request off and its destructor returns long before the request's own limits would end it. The
// time it took is recorded, not asserted.
TEST(HttpTransport, DestroyedWhileARequestWaitsBreaksItOffWithoutCallingTheHandler)
{
    const int listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listenFd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listenFd, 4), 0);
    ASSERT_EQ(::getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const QByteArray port = QByteArray::number(ntohs(addr.sin_port));
    orvandel::test::ScopedEnv host("ORVANDEL_SERVICE_HOST", "127.0.0.1");
    orvandel::test::ScopedEnv servicePort("ORVANDEL_SERVICE_PORT", port);

    QObject receiver;
    bool handled = false;
    auto transport = std::make_unique<HttpTransport>();
    transport->post(RequestEnvelope(RequestCode::DailyRanking, "13800138000"), &receiver,
                    [&handled](const QByteArray&) { handled = true; });
    // The request is under way once its connection is taken; it then waits for a reply forever.
    pollfd waiting{listenFd, POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 30'000), 1);
    const int connection = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(connection, 0);

    const auto start = std::chrono::steady_clock::now();
    transport.reset();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ::testing::Test::RecordProperty("destructor_ms", static_cast<int>(took.count()));
    std::printf("the transport's destructor took %lld ms\n", static_cast<long long>(took.count()));

    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(handled);
    ::close(connection);
    ::close(listenFd);
}
