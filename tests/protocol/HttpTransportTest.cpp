/*
 * Drives the HTTP transport against scripted local servers and raw loopback sockets. PostForm is
 * checked for the exact request it sends and for handing back reply bytes untouched. It is also
 * checked for each way a request can fail: each failure must end in a typed TransportError, carry
 * no body and leave one warning line that quotes the error's description. Redirects are followed
 * only within the same host and for at most fifteen hops. HttpTransport is checked for taking its
 * addresses from environment variables and for keeping passwords and the access token out of the
 * log. It is also checked for running no more requests at once than its thread bound and for never
 * delivering replies once their receiver or the transport has gone.
 */
#include "protocol/http/HttpTransport.h"
#include "protocol/FormEncoding.h"
#include "protocol/Gbk.h"
#include "protocol/RequestEnvelope.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "testing/CaseNames.h"
#include "testing/LogCapture.h"
#include "testing/Polling.h"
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
#include <functional>
#include <memory>
#include <vector>

using namespace orvandel;
using namespace orvandel::protocol;
using orvandel::test::ScriptedHttpServer;

namespace {

// Posts one form line, by default the empty JSON object, to the scripted server with the program's
// default limits.
TransportResult post(const ScriptedHttpServer& server, const QString& line = "data={}")
{
    return PostForm(QString::fromLatin1(server.url()), {line});
}

// The most a service reply may hold; a real one is a few KB.
constexpr qsizetype kReplyCap = 4 * 1024 * 1024;

// A socket listening on a free loopback port, which the test accepts from itself; closed with it.
class LoopbackListener
{
public:
    // Binds to port 0 so the kernel picks a free port, then reads the chosen one back with
    // getsockname. If any step fails, port_ stays 0, which listening() reports.
    explicit LoopbackListener(int backlog)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::listen(fd_, backlog) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port_ = ntohs(addr.sin_port);
    }
    ~LoopbackListener()
    {
        // The descriptor is closed only if the socket was made.
        if (fd_ >= 0)
            ::close(fd_);
    }
    // Copying is deleted so the descriptor is closed exactly once.
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Whether it listens; false when the socket could not be made.
    bool listening() const { return port_ != 0; }
    int fd() const { return fd_; }
    // The port as decimal text, the form ScopedEnv takes.
    QByteArray port() const { return QByteArray::number(port_); }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// A listening socket on loopback whose queue of connections waiting to be accepted is full and
// never drained: the kernel drops any further attempt to connect without a word, as a dead
// address does, and the caller's kernel keeps retrying for minutes.
class FullBacklogListener
{
public:
    // A backlog of 0 leaves room for very few pending connections, and the loop below finds the
    // point where the queue takes no more.
    FullBacklogListener()
    {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listenFd_, 0) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        // Connect until an attempt goes unanswered: from then on the queue is full.
        for (int i = 0; i < 32 && !full_; ++i) {
            // Non-blocking sockets make connect return at once, so the queue is probed without
            // blocking the test.
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return;
            // Every filler stays open until the destructor, since closing one would free a place
            // in the queue.
            fillers_.push_back(fd);
            // An immediate success means the handshake finished and the queue still had room, so
            // another socket is tried.
            if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
                continue;
            pollfd p{fd, POLLOUT, 0};
            // If the socket is not writable within 500 ms, the handshake got no answer: the queue
            // is marked full and the loop ends. Any other outcome, an error included, lets the
            // loop go on, up to 32 sockets.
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
    // The service's form address on this listener's port; a connection to it hangs once the queue
    // is full.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/QH").arg(port_); }

private:
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    bool full_ = false;
    // Descriptors of the connections that filled the queue, each closed by the destructor.
    std::vector<int> fillers_;
};

// The bounds of the limit tests, short so that no test sits through the program's own seconds.
PostFormLimits QuickLimits()
{
    // With these bounds, a 1001-byte reply in the failure table crosses the 1000-byte cap. A
    // trickle of ten bytes a second stays under the 300 ms stall limit and is ended only by the
    // 1500 ms deadline.
    PostFormLimits limits;
    limits.connect = std::chrono::milliseconds(300);
    limits.deadline = std::chrono::milliseconds(1500);
    limits.stall = std::chrono::milliseconds(300);
    limits.maxBytes = 1000;
    // Only two redirects are allowed, so the row whose server always redirects reaches the limit
    // after a few requests.
    limits.maxRedirects = 2;
    return limits;
}

// Like post(), but with the given limits and always the empty JSON object.
TransportResult PostWithin(const ScriptedHttpServer& server, const PostFormLimits& limits)
{
    return PostForm(QString::fromLatin1(server.url()), {"data={}"}, limits);
}

// A successful result maps to Abandoned, a kind no check here expects, so a request that succeeds
// by mistake fails the comparison.
TransportError::Kind KindOf(const TransportResult& result)
{
    return result.error() ? result.error()->kind : TransportError::Kind::Abandoned;
}

// Builds a bodiless HTTP/1.0 reply head from a status and any extra header lines, declaring an
// empty body.
QByteArray Headers(const QByteArray& status, const QByteArray& more = {})
{
    return "HTTP/1.0 " + status + "\r\n" + more + "Content-Length: 0\r\n\r\n";
}

} // namespace

TEST(PostForm, PostsTheFormLineAsHttp10AndReturnsTheReply)
{
    // The handler gets the parsed request and an output to which it writes the raw reply.
    ScriptedHttpServer server([](const auto&, auto& out) {
        out.send(ScriptedHttpServer::reply(200, R"({"zt":0,"currtime":"2026-12-11 10:00:00"})"));
    });
    EXPECT_EQ(post(server), TransportResult(R"({"zt":0,"currtime":"2026-12-11 10:00:00"})"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/QH");
    // The request line pins HTTP/1.0 and the /QH path.
    EXPECT_TRUE(requests[0].headers.startsWith("POST /QH HTTP/1.0\r\n"));
    EXPECT_TRUE(requests[0].headers.contains("Content-Type: application/x-www-form-urlencoded"));
    // The form line data={} arrives URL-encoded, with the braces as %7B and %7D.
    EXPECT_EQ(requests[0].body, "data=%7B%7D");
}

TEST(PostForm, LoginBodyIsEncodedByteForByte)
{
    ScriptedHttpServer server([](const auto&, auto& out) { out.send(ScriptedHttpServer::reply(200, "{}")); });
    RequestEnvelope env(RequestCode::Login, "13800138000");
    // A login envelope whose values hold '/', '=', dots, a blank and GBK text, to pin the exact
    // bytes on the wire.
    env.set("psw", "YWE/YWE=").set("ver", "1.8.1").set("tname", "纯碱 a").set("sn", "dd4b21e9");
    post(server, env.formLine());
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray body = server.requests()[0].body;
    EXPECT_EQ(
        body,
        "data=%7B%22f%22%3A1%2C%22phone%22%3A%2213800138000%22%2C%22psw%22%3A%22YWE%5C%2FYWE%3D%22%2C"
        "%22ver%22%3A%221%2E8%2E1%22%2C%22tname%22%3A%22%B4%BF%BC%EE+a%22%2C%22sn%22%3A%22dd4b21e9%22%7D");
    // and the service reads it back as the same JSON, "=" and "/" included
    EXPECT_EQ(FromGbk(DecodeFormValue(body.mid(5))), env.serialize());
}

TEST(PostForm, LineWithoutEqualsSignIsPostedUnchanged)
{
    ScriptedHttpServer server([](const auto&, auto& out) { out.send(ScriptedHttpServer::reply(200, "ok")); });
    post(server, R"({"mobile":"13800138000","content":"验证码"})");
    ASSERT_EQ(server.requests().size(), 1);
    // With no '=' in the line nothing is percent-encoded, but the text is still sent as GBK bytes.
    EXPECT_EQ(server.requests()[0].body, ToGbk(R"({"mobile":"13800138000","content":"验证码"})"));
}

TEST(PostForm, ReplyBytesComeBackAsSent)
{
    // The body mixes UTF-8 text, an emoji and two raw GBK bytes, and the transport must hand back
    // exactly these bytes without decoding them.
    const QByteArray body = QString(R"({"pname":"纯碱😀"})").toUtf8() + "\xB4\xBF";
    ScriptedHttpServer server(
        [&](const auto&, auto& out) { out.send(ScriptedHttpServer::reply(200, body)); });
    EXPECT_EQ(post(server), TransportResult(body));
}

TEST(PostForm, EmptyBodyOnASuccessStatusIsAReplyNotAFailure)
{
    // What an empty reply means is for its reader to say; the transport only tells it apart from
    // a failed request.
    ScriptedHttpServer server([](const auto&, auto& out) { out.send(ScriptedHttpServer::reply(200, "")); });
    const TransportResult result = post(server);
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(result.body().isEmpty());
}

namespace {

// A request that fails, with the error it must end in.
struct FailureCase
{
    const char* name;
    std::function<TransportResult()> request;
    // The kind the error must carry. httpStatus stays 0 except for HTTP status failures.
    TransportError::Kind kind;
    int httpStatus = 0;
    QString detail; // empty: any
};

// A request under the quick limits to a server that answers with `handler`.
std::function<TransportResult()> AnsweredBy(ScriptedHttpServer::Handler handler)
{
    // The server is made inside the lambda, so each run of a row gets a fresh server that lives
    // only as long as its request.
    return [handler = std::move(handler)] {
        ScriptedHttpServer server(handler);
        return PostWithin(server, QuickLimits());
    };
}

// Each row builds its own request, so the parametrised test runs each one alone. Where a row gives
// a detail, it must equal the error's describe() text.
std::vector<FailureCase> FailureRows()
{
    using Kind = TransportError::Kind;
    // Wraps raw bytes into a request against a server that sends exactly those bytes.
    const auto sending = [](QByteArray bytes) {
        return AnsweredBy([bytes](const auto&, auto& out) { out.send(bytes); });
    };
    // A reply that never ends: the head, the start of a JSON string, then one byte every
    // `milliseconds` for about 30 s. With 100 ms that is 300 bytes, far below the cap.
    const auto oneByteEvery = [](int milliseconds) {
        return AnsweredBy([milliseconds](const auto&, auto& out) {
            out.send("HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n{\"zt\":0,\"x\":\"");
            for (int i = 0; i < 30'000 / milliseconds; ++i) {
                out.send("a");
                out.stall(milliseconds);
            }
        });
    };
    return {
        {"connect refused",
         [] {
             // Nothing accepts on this port, so the connection is refused at once.
             const orvandel::test::HeldPort closed(orvandel::test::HeldPort::Kind::Tcp);
             return PostForm(QString("http://127.0.0.1:%1/QH").arg(closed.number()), {"data={}"},
                             QuickLimits());
         },
         Kind::ConnectFailed, 0, "connect failed"},
        {"connect never taken",
         [] {
             // A full backlog makes connect hang instead of failing, so only the 300 ms connect
             // limit ends it.
             const FullBacklogListener listener;
             EXPECT_TRUE(listener.full());
             return PostForm(listener.url(), {"data={}"}, QuickLimits());
         },
         Kind::ConnectFailed, 0, "connect timed out"},
        {"accepted and never answered",
         AnsweredBy([](const auto&, auto& out) { out.stall(30'000); }),
         Kind::Stalled,
         0,
         {}},
        {"stops in the middle of a body",
         AnsweredBy([](const auto&, auto& out) {
             // Content-Length promises 20 bytes but only 8 arrive before a 30 s pause, so the 300
             // ms stall limit ends the read with the body still incomplete.
             out.send("HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n{\"zt\":0,");
             out.stall(30'000);
             out.send("\"x\":1}      ");
         }),
         Kind::Stalled,
         0,
         {}},
        // Ten bytes a second pass every check on stalls and slowness; only the deadline ends this.
        {"trickles without end", oneByteEvery(100), Kind::TimedOut, 0,
         "deadline passed: 1.5 s for the whole request"},
        {"announced past the cap", sending(ScriptedHttpServer::reply(200, QByteArray(1001, 'a'))),
         Kind::TooLarge, 0, "size cap: a reply over 1000 bytes"},
        {"sent past the cap without a length", sending("HTTP/1.0 200 OK\r\n\r\n" + QByteArray(1001, 'a')),
         Kind::TooLarge, 0, "size cap: a reply over 1000 bytes"},
        {"404", sending(ScriptedHttpServer::reply(404, "{\"zt\":0}")), Kind::HttpStatus, 404, "status 404"},
        {"500", sending(ScriptedHttpServer::reply(500, "{\"zt\":0}")), Kind::HttpStatus, 500, "status 500"},
        {"redirect to another port",
         [] {
             // The target is another port on the same machine, and the origin's 307 to it must be
             // refused before any request reaches it.
             ScriptedHttpServer elsewhere(
                 [](const auto&, auto& out) { out.send(ScriptedHttpServer::reply(200, R"({"zt":0})")); });
             ScriptedHttpServer origin([&](const auto&, auto& out) {
                 out.send(Headers("307 Temporary Redirect", "Location: " + elsewhere.url("/QH") + "\r\n"));
             });
             return PostWithin(origin, QuickLimits());
         },
         Kind::RedirectRefused, 0, "redirect to another host refused"},
        {"one redirect too many", AnsweredBy([](const auto& request, auto& out) {
             // Each reply redirects to the requested path plus 'x', so the chain never ends and
             // the limit of two redirects is what stops it.
             out.send(Headers("302 Found", "Location: " + request.path + "x\r\n"));
         }),
         Kind::RedirectRefused, 0, "too many redirects"},
        {"closed without reply", AnsweredBy([](const auto&, auto&) {}), Kind::Broken, 0, {}},
        {"closed mid-body",
         sending("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n{\"zt\":0,"),
         Kind::Broken,
         0,
         {}},
        {"garbage status line", sending("NOT HTTP AT ALL\r\n\r\n"), Kind::Broken, 0, {}},
    };
}

// A parametrised fixture with no state of its own, where each parameter is one FailureCase.
class PostFormFailure : public ::testing::TestWithParam<FailureCase>
{
};

} // namespace

TEST_P(PostFormFailure, EndsInItsTypedErrorWithoutABodyAndLogsIt)
{
    const FailureCase& c = GetParam();
    // The capture starts before the request, so the request's log lines are caught.
    orvandel::test::LogCapture log;
    const TransportResult result = c.request();
    ASSERT_NE(result.error(), nullptr);
    EXPECT_EQ(result.error()->kind, c.kind);
    EXPECT_EQ(result.error()->httpStatus, c.httpStatus);
    // An empty detail accepts any description, for rows whose wording is not pinned.
    if (!c.detail.isEmpty()) {
        EXPECT_EQ(result.error()->describe(), c.detail);
    }
    // A failed request never hands back partial bytes, even when part of a body was read.
    EXPECT_TRUE(result.body().isEmpty());
    // The log line that says why is the error's own description.
    EXPECT_EQ(log.linesWith("warning orvandel.protocol: form post to 127.0.0.1:")
                  .filter(" ms: " + result.error()->describe())
                  .size(),
              1)
        << log.lines().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(PostForm, PostFormFailure, ::testing::ValuesIn(FailureRows()),
                         orvandel::test::CaseName());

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
    // The watchdog's own limit is longer than the gaps between the bytes.
    PostFormLimits limits = QuickLimits();
    limits.stall = std::chrono::milliseconds(2000);
    // The 15 s deadline stands behind the slow-reply check. Getting Stalled rather than TimedOut
    // shows that the check ended the request first.
    limits.deadline = std::chrono::milliseconds(15'000);
    orvandel::test::LogCapture log;
    const TransportResult result = PostWithin(server, limits);
    EXPECT_EQ(KindOf(result), TransportError::Kind::Stalled);
    EXPECT_EQ(log.linesWith(": stall limit: under a byte a second for 2 s").size(), 1)
        << log.lines().join('\n').toStdString();
}

TEST(PostForm, ReplyPastTheProgramsSizeCapIsRefused)
{
    // Makes a JSON body of exactly `size` bytes: the 6 bytes before the letters, the 2 after, and
    // size - 8 letters. At kReplyCap that is 4194304 bytes.
    const auto bodyOfSize = [](qsizetype size) { return "{\"x\":\"" + QByteArray(size - 8, 'a') + "\"}"; };
    const QByteArray head = "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n";
    // Adds a Content-Length. The third row leaves it out, so the cap has to be enforced while
    // reading.
    const auto withLength = [&](const QByteArray& body) {
        return head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    struct Case
    {
        const char* name;
        QByteArray body;
        QByteArray sent;
        bool kept;
    } cases[] = {
        {"announced and sent at the cap", bodyOfSize(kReplyCap), withLength(bodyOfSize(kReplyCap)), true},
        {"announced past the cap", bodyOfSize(kReplyCap + 1), withLength(bodyOfSize(kReplyCap + 1)), false},
        {"sent past the cap without a length", bodyOfSize(kReplyCap + 1),
         head + "\r\n" + bodyOfSize(kReplyCap + 1), false},
    };
    // A reply exactly at the cap is kept whole. One byte more is refused whether its length was
    // announced or only seen in the stream, and only refusals log the size-cap line.
    for (const Case& c : cases) {
        ScriptedHttpServer server([&](const auto&, auto& out) { out.send(c.sent); });
        orvandel::test::LogCapture log;
        const TransportResult reply = post(server);
        EXPECT_EQ(reply.ok(), c.kept) << c.name;
        EXPECT_EQ(reply.body().size(), c.kept ? c.body.size() : 0) << c.name;
        EXPECT_EQ(reply.body() == c.body, c.kept) << c.name;
        if (!c.kept) {
            EXPECT_EQ(KindOf(reply), TransportError::Kind::TooLarge) << c.name;
        }
        // 4194304 is kReplyCap, 4 × 1024 × 1024, written out as the log prints it.
        EXPECT_EQ(log.linesWith(": size cap: a reply over 4194304 bytes").size(), c.kept ? 0 : 1)
            << c.name << "\n"
            << log.lines().join('\n').toStdString();
    }
}

TEST(PostForm, RedirectToAnotherHostFailsAndSendsItNothing)
{
    // Another port on the same machine is another host: it must not see the account's password.
    ScriptedHttpServer elsewhere(
        [](const auto&, auto& out) { out.send(ScriptedHttpServer::reply(200, R"({"zt":0})")); });
    // Each case sends the origin's reply to the other server by a different status or scheme, and
    // each must be refused.
    struct Case
    {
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
            out.send("HTTP/1.0 " + c.status + "\r\nLocation: " + c.location +
                     "\r\nContent-Length: 0\r\n\r\n");
        });
        // The posted form carries a password field, which must not reach the other server.
        EXPECT_EQ(KindOf(post(origin, R"(data={"f":1,"psw":"c2VjcmV0"})")),
                  TransportError::Kind::RedirectRefused)
            << c.name;
        // The origin sees only the first request and the other server sees none, so the redirect
        // is refused before anything is sent on.
        EXPECT_EQ(origin.requests().size(), 1) << c.name;
        EXPECT_TRUE(elsewhere.requests().isEmpty()) << c.name;
    }
}

namespace {

struct RedirectCase
{
    const char* name;
    QByteArray status;
    // absolute tells whether Location is a full address on the same server rather than a bare
    // path.
    bool absolute;
    QByteArray method; // of the second request
};

std::vector<RedirectCase> RedirectWithinTheSameHostRows()
{
    // 307 and 308 keep the method and the body, while 302 turns the retry into a GET without the
    // form.
    return {
        {"307 to a path", "307 Temporary Redirect", false, "POST"},
        {"308 to the full address", "308 Permanent Redirect", true, "POST"},
        {"302 asks again without the form", "302 Found", false, "GET"},
    };
}

class RedirectWithinTheSameHost : public ::testing::TestWithParam<RedirectCase>
{
};

} // namespace

TEST_P(RedirectWithinTheSameHost, IsFollowed)
{
    const RedirectCase& c = GetParam();
    // The handler refers to the server it belongs to in order to build its absolute /moved
    // address. It runs only once requests arrive, after the server exists.
    ScriptedHttpServer server([&](const auto& request, auto& out) {
        if (request.path == "/moved") {
            out.send(ScriptedHttpServer::reply(200, R"({"zt":0})"));
            return;
        }
        const QByteArray location = c.absolute ? server.url("/moved") : QByteArray("/moved");
        out.send("HTTP/1.0 " + c.status + "\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n");
    });
    // The caller gets only the final reply, never the redirect.
    EXPECT_EQ(post(server), TransportResult(R"({"zt":0})"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].path, "/moved");
    EXPECT_EQ(requests[1].method, c.method);
    // A POST retry carries the original form body again, and the GET carries none.
    EXPECT_EQ(requests[1].body, c.method == "POST" ? QByteArray("data=%7B%7D") : QByteArray());
}

INSTANTIATE_TEST_SUITE_P(PostForm, RedirectWithinTheSameHost,
                         ::testing::ValuesIn(RedirectWithinTheSameHostRows()), orvandel::test::CaseName());

TEST(PostForm, FollowsFifteenRedirectsButNotSixteen)
{
    // Hop n redirects to hop n+1 until hop `chain`, which answers.
    for (int chain : {15, 16}) {
        // Reads the hop number from the last path segment, so /r/0 is hop 0 and /r/14 redirects to
        // /r/15.
        ScriptedHttpServer server([chain](const auto& request, auto& out) {
            const int hop = request.path.mid(request.path.lastIndexOf('/') + 1).toInt();
            if (hop >= chain) {
                out.send(ScriptedHttpServer::reply(200, R"({"zt":0})"));
                return;
            }
            out.send("HTTP/1.0 302 Found\r\nLocation: /r/" + QByteArray::number(hop + 1) +
                     "\r\nContent-Length: 0\r\n\r\n");
        });
        const TransportResult reply = PostForm(QString::fromLatin1(server.url("/r/0")), {"data={}"});
        // With chain 15, hop 15 answers after fifteen redirects. With 16, the sixteenth redirect
        // is refused. Both make sixteen requests, /r/0 to /r/15.
        if (chain == 15) {
            EXPECT_EQ(reply, TransportResult(R"({"zt":0})"));
        } else {
            EXPECT_EQ(KindOf(reply), TransportError::Kind::RedirectRefused);
        }
        EXPECT_EQ(server.requests().size(), 16) << chain;
    }
}

TEST(HttpTransport, ReachesEachEndpointAtTheAddressOfTheEnvironment)
{
    ScriptedHttpServer server([](const auto& request, auto& out) {
        out.send(ScriptedHttpServer::reply(200, "reply to " + request.path));
    });
    const QByteArray port = QByteArray::number(server.port());
    // All addresses point at the one scripted server, which echoes the path it was asked for.
    orvandel::test::ScopedEnv host("ORVANDEL_SERVICE_HOST", "127.0.0.1");
    orvandel::test::ScopedEnv servicePort("ORVANDEL_SERVICE_PORT", port);
    orvandel::test::ScopedEnv picturePort("ORVANDEL_PICTURE_PORT", port);
    orvandel::test::ScopedEnv gateway("ORVANDEL_GATEWAY_URL",
                                      "http://127.0.0.1:" + port + "/message/sendmessage");

    HttpTransport transport;
    // post goes to /QH, and the gateway path gains a query string with the access token. The group
    // picture is fetched from /down/wx.jpg.
    EXPECT_EQ(transport.post(RequestEnvelope(RequestCode::DailyRanking, "13800138000")).body(),
              "reply to /QH");
    EXPECT_EQ(transport.postToGateway(R"({"touser":"13800138000"})").body(),
              "reply to /message/sendmessage?access_token=qvd&cid=2");
    EXPECT_EQ(transport.downloadGroupPicture().body(), "reply to /down/wx.jpg");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].method, "POST");
    // DailyRanking is code 7, and the envelope is form-encoded the same way PostForm encodes it.
    EXPECT_EQ(requests[0].body, "data=%7B%22f%22%3A7%2C%22phone%22%3A%2213800138000%22%7D");
    // The gateway body goes out as given, neither form-encoded nor prefixed with data=.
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
    orvandel::test::ScopedEnv gateway("ORVANDEL_GATEWAY_URL",
                                      "http://127.0.0.1:" + port + "/message/sendmessage");

    // A password with non-ASCII characters, so its Base64 differs between the GBK and UTF-8 forms;
    // both are checked below.
    const QString password = QStringLiteral("s3cret密码");
    orvandel::test::LogCapture log;
    HttpTransport transport;
    transport.post(LoginRequest("13800138000", password, "1.8.1.0", "0A1B2C3D"));
    transport.postToGateway(R"({"touser":"13800138000"})");

    const QString address = "127.0.0.1:" + QString::fromLatin1(port);
    // A request that succeeds is logged at debug with its request code, address and the time it
    // took.
    EXPECT_EQ(log.linesWith("debug orvandel.protocol: request f=1 to " + address + " answered in").size(), 1);
    // The gateway failure is logged as a warning that names the 500 status.
    EXPECT_EQ(log.linesWith("warning orvandel.protocol: verification message to " + address)
                  .filter("status 500")
                  .size(),
              1);
    const QString all = log.lines().join('\n');
    // The log may contain neither the password, nor its Base64 from GBK or UTF-8 bytes, nor the
    // access token's name or value.
    for (const QString& secret :
         {password, Base64Encode(password).trimmed(), QString::fromLatin1(password.toUtf8().toBase64()),
          QStringLiteral("access_token"), QStringLiteral("qvd")})
        EXPECT_FALSE(all.contains(secret)) << secret.toStdString() << " in " << all.toStdString();
}

// Quitting while a request waits for a server that never answers: the transport breaks the
// request off and its destructor returns long before the request's own limits would end it. The
// time it took is recorded, not asserted.
TEST(HttpTransport, DestroyedWhileARequestWaitsBreaksItOffWithoutCallingTheHandler)
{
    // A backlog of 4, so the request's connection waits in the queue until the test accepts it
    // below.
    const LoopbackListener listener(4);
    ASSERT_TRUE(listener.listening());
    const int listenFd = listener.fd();
    orvandel::test::ScopedEnv host("ORVANDEL_SERVICE_HOST", "127.0.0.1");
    orvandel::test::ScopedEnv servicePort("ORVANDEL_SERVICE_PORT", listener.port());

    QObject receiver;
    bool handled = false;
    auto transport = std::make_unique<HttpTransport>();
    // handled stays false unless the result reaches this handler through the receiver.
    transport->post(RequestEnvelope(RequestCode::DailyRanking, "13800138000"), &receiver,
                    [&handled](const TransportResult&) { handled = true; });
    // The request is under way once its connection is taken; it then waits for a reply forever.
    pollfd waiting{listenFd, POLLIN, 0};
    // Waits up to 30 s for the transport's connection attempt to reach the listener.
    ASSERT_EQ(::poll(&waiting, 1, 30'000), 1);
    // The connection is accepted and held open with nothing written back, so the request waits for
    // a reply.
    const int connection = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(connection, 0);

    const auto start = std::chrono::steady_clock::now();
    // Destroying the transport must break off the waiting request. The time taken is recorded as a
    // test property and printed.
    transport.reset();
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ::testing::Test::RecordProperty("destructor_ms", static_cast<int>(took.count()));
    std::printf("the transport's destructor took %lld ms\n", static_cast<long long>(took.count()));

    // Delivering posted events flushes any queued result, and the handler must still not have run.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(handled);
    ::close(connection);
}

namespace {

// The service's address pointed at `server` for as long as it lives.
class ServiceAt
{
public:
    // Points the service host and both ports at the server and leaves the gateway address alone.
    explicit ServiceAt(const ScriptedHttpServer& server)
        : host_("ORVANDEL_SERVICE_HOST", "127.0.0.1"),
          servicePort_("ORVANDEL_SERVICE_PORT", QByteArray::number(server.port())),
          picturePort_("ORVANDEL_PICTURE_PORT", QByteArray::number(server.port()))
    {
    }

private:
    orvandel::test::ScopedEnv host_;
    orvandel::test::ScopedEnv servicePort_;
    orvandel::test::ScopedEnv picturePort_;
};

// Lets the replies come back through the event loop until `done` holds.
bool RepliesUntil(const std::function<bool()>& done)
{
    // Each poll first runs pending events, which is where queued results reach their handlers. The
    // return value tells whether done held before WaitUntil gave up.
    return orvandel::test::WaitUntil([&] {
        QCoreApplication::processEvents();
        return done();
    });
}

HttpTransportLimits QuickTransportLimits(int maxThreads)
{
    HttpTransportLimits limits;
    limits.post = QuickLimits();
    // Posts use the quick limits, while downloads take over only the connect and stall limits.
    limits.download.connect = limits.post.connect;
    limits.download.stall = limits.post.stall;
    limits.maxThreads = maxThreads;
    return limits;
}

} // namespace

TEST(HttpTransport, RequestsPastTheThreadBoundWaitTheirTurnAndAreAllAnswered)
{
    ScriptedHttpServer server([](const auto& request, auto& out) {
        // Each reply is held back 50 ms, so with two threads the seven requests overlap and most
        // of them must queue.
        out.stall(50);
        out.send(ScriptedHttpServer::reply(200, "reply to " + request.path));
    });
    const ServiceAt service(server);
    HttpTransport transport(QuickTransportLimits(2));
    QObject receiver;
    constexpr int kRequests = 7;
    QList<TransportResult> answers;
    for (int i = 0; i < kRequests; ++i)
        transport.post(RequestEnvelope(RequestCode::DailyRanking, "13800138000"), &receiver,
                       [&answers](const TransportResult& result) { answers << result; });
    // All seven answers must arrive, in whatever order, and each is the same reply.
    ASSERT_TRUE(RepliesUntil([&] { return answers.size() == kRequests; }));
    for (const TransportResult& answer : answers)
        EXPECT_EQ(answer, TransportResult("reply to /QH"));
    // Each request reaches the server exactly once.
    EXPECT_EQ(server.requests().size(), kRequests);
}

TEST(HttpTransport, AWaitingRequestWhoseReceiverWentIsNeverSent)
{
    ScriptedHttpServer server([](const auto& request, auto& out) {
        out.stall(100);
        out.send(ScriptedHttpServer::reply(200, "reply to " + request.path));
    });
    const ServiceAt service(server);
    HttpTransport transport(QuickTransportLimits(1));
    const RequestEnvelope envelope(RequestCode::DailyRanking, "13800138000");
    QObject first;
    QObject third;
    int answered = 0;
    // Counts each answer that arrives and requires it to be a success.
    const auto count = [&answered](const TransportResult& result) {
        EXPECT_TRUE(result.ok());
        ++answered;
    };
    orvandel::test::LogCapture log;
    transport.post(envelope, &first, count);
    {
        // Waits behind the first request, which holds the only thread for 100 ms.
        QObject gone;
        // This receiver is destroyed at the end of the block while its request still waits for the
        // only thread, so its handler must never run.
        transport.post(envelope, &gone,
                       [](const TransportResult&) { ADD_FAILURE() << "a reply for a receiver gone"; });
    }
    transport.post(envelope, &third, count);
    ASSERT_TRUE(RepliesUntil([&] { return answered == 2; }));
    // Only two requests reach the server, because the one for the gone receiver is dropped before
    // it connects.
    EXPECT_EQ(server.requests().size(), 2);
    // Not even begun: no connection tried, so nothing in the log but the two requests answered.
    EXPECT_EQ(log.linesWith("request f=").size(), 2) << log.lines().join('\n').toStdString();
}

TEST(HttpTransport, RequestsRunUnderTheLimitsItWasGiven)
{
    // The server never answers, so each call can end only by the 300 ms stall limit.
    ScriptedHttpServer server([](const auto&, auto& out) { out.stall(30'000); });
    const ServiceAt service(server);
    HttpTransport transport(QuickTransportLimits(1));
    // The call without a receiver returns its result, so the kind is checked in place.
    EXPECT_EQ(KindOf(transport.post(RequestEnvelope(RequestCode::DailyRanking, "13800138000"))),
              TransportError::Kind::Stalled);
    // The download runs under limits.download, which took over the quick stall limit.
    EXPECT_EQ(KindOf(transport.downloadGroupPicture()), TransportError::Kind::Stalled);
}

TEST(HttpGet, EachFailureEndsInItsTypedError)
{
    // Only the connect, stall and size bounds are shortened here.
    HttpGetLimits limits;
    limits.connect = std::chrono::milliseconds(300);
    limits.stall = std::chrono::milliseconds(300);
    limits.maxBytes = 1000;
    struct Case
    {
        const char* name;
        ScriptedHttpServer::Handler handler;
        TransportError::Kind kind;
        int httpStatus = 0;
    } cases[] = {
        {"404", [](const auto&, auto& out) { out.send(ScriptedHttpServer::reply(404, "no")); },
         TransportError::Kind::HttpStatus, 404},
        {"past the cap",
         [](const auto&, auto& out) { out.send(ScriptedHttpServer::reply(200, QByteArray(1001, 'a'))); },
         TransportError::Kind::TooLarge},
        {"never answered", [](const auto&, auto& out) { out.stall(30'000); }, TransportError::Kind::Stalled},
        {"closed without reply", [](const auto&, auto&) {}, TransportError::Kind::Broken},
    };
    for (const Case& c : cases) {
        ScriptedHttpServer server(c.handler);
        orvandel::test::LogCapture log;
        const TransportResult result = HttpGet(QString::fromLatin1(server.url("/down/wx.jpg")), limits);
        ASSERT_NE(result.error(), nullptr) << c.name;
        EXPECT_EQ(result.error()->kind, c.kind) << c.name;
        EXPECT_EQ(result.error()->httpStatus, c.httpStatus) << c.name;
        // Downloads are logged as "download from", with the same address, time and description as
        // form posts.
        EXPECT_EQ(log.linesWith("warning orvandel.protocol: download from 127.0.0.1:")
                      .filter(" ms: " + result.error()->describe())
                      .size(),
                  1)
            << c.name << "\n"
            << log.lines().join('\n').toStdString();
    }
    // A port that refuses connections gives ConnectFailed for a download too.
    const orvandel::test::HeldPort closed(orvandel::test::HeldPort::Kind::Tcp);
    EXPECT_EQ(KindOf(HttpGet(QString("http://127.0.0.1:%1/down/wx.jpg").arg(closed.number()), limits)),
              TransportError::Kind::ConnectFailed);
}

TEST(HttpTransport, RunsNoMoreRequestsAtOnceThanItsThreadBound)
{
    // A backlog of 16, so every connection the transport makes is queued and visible to accept.
    const LoopbackListener listener(16);
    ASSERT_TRUE(listener.listening());
    const int listenFd = listener.fd();
    orvandel::test::ScopedEnv host("ORVANDEL_SERVICE_HOST", "127.0.0.1");
    orvandel::test::ScopedEnv servicePort("ORVANDEL_SERVICE_PORT", listener.port());

    // Requests to a server that takes each connection and never answers: each holds its thread
    // until the transport goes.
    HttpTransportLimits limits;
    // Long stall and deadline limits keep the held requests from ending on their own during the
    // test.
    limits.post.stall = std::chrono::seconds(30);
    limits.post.deadline = std::chrono::seconds(60);
    limits.maxThreads = 2;
    QObject receiver;
    std::vector<int> connections;
    {
        HttpTransport transport(limits);
        // Five requests on two threads, so two should connect and three wait.
        for (int i = 0; i < 5; ++i)
            transport.post(
                RequestEnvelope(RequestCode::DailyRanking, "13800138000"), &receiver,
                [](const TransportResult&) { ADD_FAILURE() << "a reply from a server that never answers"; });
        // Accepts one connection if one shows up within the given time, and keeps its descriptor
        // open so that request goes on waiting.
        const auto acceptWithin = [&](int milliseconds) {
            pollfd waiting{listenFd, POLLIN, 0};
            if (::poll(&waiting, 1, milliseconds) != 1)
                return false;
            connections.push_back(::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC));
            return true;
        };
        EXPECT_TRUE(acceptWithin(30'000));
        EXPECT_TRUE(acceptWithin(30'000));
        // The other three wait for a thread: no third connection comes.
        EXPECT_FALSE(acceptWithin(500));
    }
    // Leaving the block destroyed the transport and broke off the held requests. Delivering posted
    // events afterwards shows that none of their handlers runs.
    QCoreApplication::sendPostedEvents();
    // The accepted connections are closed only after the transport is gone.
    for (const int fd : connections)
        ::close(fd);
}
