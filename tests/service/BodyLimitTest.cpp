// Request bodies: one cap for all of them, however they are framed, enforced while they arrive.
#include "ChildService.h"
#include "RawConnection.h"
#include "ServiceFixture.h"
#include "testing/CaseNames.h"

#include "protocol/FormEncoding.h"
#include "protocol/Reply.h"
#include "service/RequestHandler.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

using namespace orvandel;
using namespace orvandel::test;

namespace {

const QString kDemo = QLatin1String(service::kDemoAccount);
constexpr qsizetype kCap = static_cast<qsizetype>(service::kMaxBodyBytes);

// A figure from /proc/<pid>/status in KiB ("VmRSS:" now, "VmHWM:" the peak so far); -1 if unknown.
qint64 memoryKiB(pid_t pid, const char* field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Makes the peak figure start again from the resident memory of now.
void resetPeak(pid_t pid)
{
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QByteArray chunked(const QByteArray& body, qsizetype pieceSize)
{
    QByteArray wire;
    for (qsizetype at = 0; at < body.size(); at += pieceSize)
        wire += Chunk(body.mid(at, pieceSize));
    return wire + "0\r\n\r\n";
}

} // namespace

namespace {

// The service, with the demo account logged in.
class LoggedIn
{
protected:
    LoggedIn() { loggedIn_ = LoginDemo(); }
    bool loggedIn_ = false;
    RunningService running;
};

struct CapCase
{
    const char* name;
    qsizetype size;
    bool chunked;
    int status;
};

std::vector<CapCase> CapRows()
{
    return {
        {"form of 60 KiB", 60 * 1024, false, 200},
        {"form of 60 KiB, chunked", 60 * 1024, true, 200},
        {"form of exactly the cap", kCap, false, 200},
        {"form of exactly the cap, chunked", kCap, true, 200},
        {"one byte over the cap", kCap + 1, false, 413},
        {"one byte over the cap, chunked", kCap + 1, true, 413},
        {"65 KiB and one byte", 65 * 1024 + 1, false, 413},
        {"65 KiB and one byte, chunked", 65 * 1024 + 1, true, 413},
    };
}

class BodyCap : public ::testing::TestWithParam<CapCase>, protected LoggedIn
{
};

struct FramingCase
{
    const char* name;
    bool chunked;
};

std::vector<FramingCase> FramingRows()
{
    return {
        {"chunked", true},
        {"with a length", false},
    };
}

class BodyPastTheCap : public ::testing::TestWithParam<FramingCase>
{
protected:
    RunningService running;
};

} // namespace

TEST_P(BodyCap, IsTheSameChunkedOrNot)
{
    const CapCase& c = GetParam();
    ASSERT_TRUE(loggedIn_);
    const QByteArray request =
        protocol::EncodeFormBody({DataEnvelope(7, kDemo, QLatin1String(kDemoSn)).formLine()});
    // The ranking request with one more form field that pads the body to the case's size.
    const QByteArray field = "&padding=";
    const QByteArray body = request + field + QByteArray(c.size - request.size() - field.size(), 'x');
    ASSERT_EQ(body.size(), c.size);
    RawConnection connection(running.service().httpPort());
    ASSERT_TRUE(connection.isOpen());
    // A refusal may end the connection before all of the body is out; the reply is what counts.
    connection.send(FormRequestHead("/QH", c.chunked, body.size()) +
                    (c.chunked ? chunked(body, 4096) : body));
    const RawConnection::Reply reply = connection.readReply();
    EXPECT_EQ(reply.status, c.status);
    if (c.status == 200) {
        const protocol::Reply answer = protocol::ClassifyReply(reply.body);
        EXPECT_EQ(answer.kind, protocol::ReplyKind::Status);
        EXPECT_EQ(answer.status, 0) << "the request inside the body was read";
    }
}

INSTANTIATE_TEST_SUITE_P(ServiceBodies, BodyCap, ::testing::ValuesIn(CapRows()), CaseName());

TEST_P(BodyPastTheCap, IsRefusedBeforeItEnds)
{
    const FramingCase& c = GetParam();
    RawConnection connection(running.service().httpPort());
    ASSERT_TRUE(connection.isOpen());
    // Twice the cap goes out, and the body has not ended yet: the service must answer now.
    QByteArray wire = FormRequestHead("/QH", c.chunked, 256 * 1024 * 1024);
    const QByteArray piece(16 * 1024, 'x');
    for (int i = 0; i < 8; ++i)
        wire += c.chunked ? Chunk(piece) : piece;
    ASSERT_TRUE(connection.send(wire));
    EXPECT_EQ(connection.readReply().status, 413);
    EXPECT_TRUE(connection.closedByServer()) << "the rest of the body is not waited for";
    // and the service goes on serving
    EXPECT_TRUE(LoginDemo());
}

INSTANTIATE_TEST_SUITE_P(ServiceBodies, BodyPastTheCap, ::testing::ValuesIn(FramingRows()), CaseName());

TEST(ServiceBodies, ABodyOverTheCapIsNotInvitedWithAContinue)
{
    RunningService running;
    RawConnection connection(running.service().httpPort());
    ASSERT_TRUE(connection.isOpen());
    // The client waits for "100 Continue" before it sends the body; it must hear the refusal instead.
    QByteArray head = FormRequestHead("/QH", false, kCap + 1);
    head.insert(head.size() - 2, "Expect: 100-continue\r\n");
    ASSERT_TRUE(connection.send(head));
    const RawConnection::Reply reply = connection.readReply();
    EXPECT_EQ(reply.status, 413) << "no 100 Continue first";
    EXPECT_TRUE(connection.closedByServer());

    // Within the cap the body is invited, and read.
    ASSERT_TRUE(LoginDemo());
    const QByteArray body =
        protocol::EncodeFormBody({DataEnvelope(7, kDemo, QLatin1String(kDemoSn)).formLine()});
    RawConnection invited(running.service().httpPort());
    QByteArray small = FormRequestHead("/QH", false, body.size());
    small.insert(small.size() - 2, "Expect: 100-continue\r\n");
    ASSERT_TRUE(invited.send(small));
    const RawConnection::Reply invitation = invited.readReply();
    EXPECT_EQ(invitation.status, 100) << invitation.headers.constData();
    ASSERT_TRUE(invited.send(body));
    const RawConnection::Reply answer = invited.readReply();
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(protocol::ClassifyReply(answer.body).status, 0);
}

namespace {

struct AllowanceCase
{
    const char* name;
    bool pastTheAllowance;
    int status;
};

std::vector<AllowanceCase> AllowanceRows()
{
    return {
        {"framing well within the allowance", false, 200},
        {"framing past the allowance", true, 413},
    };
}

class RequestAllowance : public ::testing::TestWithParam<AllowanceCase>, protected LoggedIn
{
};

} // namespace

TEST_P(RequestAllowance, CapsAllThatOneRequestSends)
{
    const AllowanceCase& c = GetParam();
    ASSERT_TRUE(loggedIn_);
    const QByteArray body =
        protocol::EncodeFormBody({DataEnvelope(7, kDemo, QLatin1String(kDemoSn)).formLine()});
    // The body is small, but each of its bytes comes in a chunk of its own whose size line
    // carries a long extension: the framing alone is over the request's allowance.
    const QByteArray extension = ";" + QByteArray(1000, 'e');
    const qsizetype allowance = static_cast<qsizetype>(service::kMaxBodyBytes) * 8;
    const qsizetype chunks = c.pastTheAllowance ? allowance / extension.size() + 100 : body.size();
    // The whole body: the first chunks again and again once the form has been sent.
    QByteArray wire = FormRequestHead("/QH", true);
    for (qsizetype i = 0; i < chunks; ++i)
        wire += "1" + extension + "\r\n" + body.mid(i % body.size(), 1) + "\r\n";
    RawConnection connection(running.service().httpPort());
    ASSERT_TRUE(connection.isOpen());
    connection.send(wire + "0\r\n\r\n");
    const RawConnection::Reply reply = connection.readReply();
    EXPECT_EQ(reply.status, c.status);
    if (c.status != 200) {
        EXPECT_TRUE(connection.closedByServer());
    }
}

INSTANTIATE_TEST_SUITE_P(ServiceBodies, RequestAllowance, ::testing::ValuesIn(AllowanceRows()), CaseName());

namespace {

struct EndlessCase
{
    const char* name;
    QByteArray head;
    QByteArray block; // sent again and again after the head
};

std::vector<EndlessCase> EndlessRows()
{
    const QByteArray chunk = Chunk(QByteArray(64 * 1024, 'x'));
    const QByteArray endless(64 * 1024, 'a');
    return {
        {"a chunked body", FormRequestHead("/QH", true), chunk},
        {"a chunked body for a path that takes none", FormRequestHead("/elsewhere", true), chunk},
        {"a chunk size line without end", FormRequestHead("/QH", true) + "1;", endless},
        {"a header line without end", "POST /QH HTTP/1.1\r\nX-Padding: ", endless},
        {"a request line without end", "GET /", endless},
    };
}

class Endless : public ::testing::TestWithParam<EndlessCase>
{
};

} // namespace

TEST_P(Endless, RequestDoesNotGrowTheService)
{
    const EndlessCase& c = GetParam();
    QTemporaryDir dir;
    ChildService child(dir.filePath(QStringLiteral("bodies.sqlite")));
    ASSERT_NE(child.port(), 0) << child.process().readAllStandardError().constData();
    {
        // One ordinary request first, so that what any request needs is in the figure before.
        const QByteArray body = protocol::EncodeFormBody(
            {LoginEnvelope(kDemo, QLatin1String(service::kDemoPassword), QLatin1String(kDemoSn)).formLine()});
        RawConnection connection(child.port());
        ASSERT_TRUE(connection.send(FormRequestHead("/QH", false, body.size()) + body));
        ASSERT_EQ(connection.readReply().status, 200);
    }

    constexpr qint64 kSentBytes = 32 * 1024 * 1024;
    resetPeak(child.pid());
    const qint64 peakBefore = memoryKiB(child.pid(), "VmHWM:");
    ASSERT_GT(peakBefore, 0);
    RawConnection connection(child.port());
    ASSERT_TRUE(connection.send(c.head));
    for (qint64 sent = 0; sent < kSentBytes && connection.send(c.block); sent += c.block.size()) {
    }
    connection.readReply(); // whatever the answer, the service is done with the request then
    const qint64 peakAfter = memoryKiB(child.pid(), "VmHWM:");
    EXPECT_LT(peakAfter - peakBefore, kSentBytes / 1024 / 4)
        << "peak resident KiB before " << peakBefore << ", after " << peakAfter;
}

INSTANTIATE_TEST_SUITE_P(ServiceBodies, Endless, ::testing::ValuesIn(EndlessRows()), CaseName());
