/*
 * Starts a DataService inside the test process with its own SQLite file, optionally a fixed clock,
 * and system-chosen ports. It then sets the host and port environment variables to its HTTP port.
 * The free functions build request envelopes, post them through the client's own HTTP transport
 * using platform::ServiceBaseUrl(), and reduce each reply to a JSON object or nothing. The
 * service's console lines are gathered under a mutex, so tests can read them while the service's
 * threads keep writing. A RunningService should exist before Send, SendLines or LoginDemo are
 * called, since they post to the address taken from that environment.
 */
#include "ServiceFixture.h"

#include "platform/Endpoints.h"
#include "protocol/Reply.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/http/HttpTransport.h"

#include <gtest/gtest.h>

namespace orvandel::test {

RunningService::RunningService(const QString& now, const QStringList& extraArguments,
                               const QString& databasePath)
    : databasePath_(databasePath.isEmpty() ? dir_.filePath(QStringLiteral("service.sqlite")) : databasePath)
{
    // Port 0 lets the system pick a free port for each listener. The real HTTP port is read back
    // through httpPort() once the service has started.
    QStringList arguments{QStringLiteral("--http-port"),    QStringLiteral("0"),
                          QStringLiteral("--udp-port"),     QStringLiteral("0"),
                          QStringLiteral("--picture-port"), QStringLiteral("0"),
                          QStringLiteral("--db"),           databasePath_};
    if (!now.isEmpty())
        arguments << QStringLiteral("--now") << now;
    // The signal clock's thread records the recent days in the background; tests that do not
    // look at pushed signals leave it off (requests 9 to 13 record what they ask for anyway).
    if (!extraArguments.contains(QStringLiteral("--demo-signals")))
        arguments << QStringLiteral("--no-signals");
    arguments << extraArguments;
    const service::ParsedOptions parsed = service::ParseServiceOptions(arguments);
    EXPECT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    // The console callback may be called from the service's own threads, so every append and every
    // read of console_ takes consoleMutex_.
    service_ = std::make_unique<service::DataService>(parsed.options, [this](const QString& line) {
        std::lock_guard lock(consoleMutex_);
        console_ << line;
    });
    QString error;
    EXPECT_TRUE(service_->start(&error)) << error.toStdString();
    // The environment is set only after start(), because the HTTP port is not known before then.
    host_ = std::make_unique<ScopedEnv>("ORVANDEL_SERVICE_HOST", "127.0.0.1");
    port_ = std::make_unique<ScopedEnv>("ORVANDEL_SERVICE_PORT", QByteArray::number(service_->httpPort()));
}

RunningService::~RunningService()
{
    service_->stop();
}

QString RunningService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/QH").arg(service_->httpPort());
}

QString RunningService::gatewayUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/message/sendmessage").arg(service_->httpPort());
}

QStringList RunningService::consoleLines() const
{
    std::lock_guard lock(consoleMutex_);
    return console_;
}

namespace {

// What these tests check is the service's answer, not the client's patience: on a machine busy
// with parallel sanitizer builds and tests, a reply that takes milliseconds alone may take longer
// than the client's own stall limit.
protocol::PostFormLimits patientLimits()
{
    protocol::PostFormLimits limits;
    limits.connect = std::chrono::seconds(30);
    limits.stall = std::chrono::seconds(60);
    limits.deadline = std::chrono::seconds(120);
    return limits;
}

} // namespace

std::optional<QJsonObject> SendLines(const QStringList& lines)
{
    // The limits are raised well beyond what a reply needs, so a slow test machine fails on the
    // answer itself rather than on a timeout.
    const protocol::Reply reply =
        protocol::ClassifyReply(protocol::PostForm(platform::ServiceBaseUrl(), lines, patientLimits()));
    // A reply of any other kind, such as a transport failure or a body that is not a status
    // object, yields nullopt. StatusOf then reports that as -1.
    if (reply.kind != protocol::ReplyKind::Status)
        return std::nullopt;
    return reply.members;
}

std::optional<QJsonObject> Send(const protocol::RequestEnvelope& envelope)
{
    return SendLines({envelope.formLine()});
}

int StatusOf(const std::optional<QJsonObject>& reply)
{
    return reply ? protocol::ReadStatus(*reply) : -1;
}

protocol::RequestEnvelope LoginEnvelope(const QString& phone, const QString& password, const QString& sn,
                                        const QString& version)
{
    return protocol::LoginRequest(phone, password, version, sn);
}

protocol::RequestEnvelope SignUpEnvelope(const QString& phone, const QString& password, const QString& sn)
{
    return protocol::SignUpRequest(phone, password, sn);
}

protocol::RequestEnvelope DataEnvelope(int code, const QString& phone, const QString& sn,
                                       const QString& variety, const QString& date)
{
    // Chart requests carry a moment. It is fixed at 2026-12-10 14:20, the same as the fixture's
    // default clock, so envelopes look alike from run to run.
    const QDateTime now(QDate(2026, 12, 10), QTime(14, 20));
    const QDate day = QDate::fromString(date, protocol::kDateFormat);
    // The cast relies on the numbers passed in matching RequestCode values. Any code not named
    // below builds the per-variety days request.
    switch (static_cast<protocol::RequestCode>(code)) {
    case protocol::RequestCode::FifteenMinuteChart: {
        // Built by hand: a date that is no date must reach the service as it is.
        protocol::RequestEnvelope e = protocol::FifteenMinuteChartRequest(phone, variety, day, now, sn);
        return e.set(protocol::field::date, date);
    }
    case protocol::RequestCode::TwentyThreeDayChart:
        return protocol::TwentyThreeDayChartRequest(phone, variety, now, sn);
    case protocol::RequestCode::DailyRanking:
        // As with the fifteen-minute chart, the date field is overwritten with the raw text. A
        // date that QDate cannot parse, such as "2026-02-30", therefore reaches the service
        // unchanged.
        return protocol::DailyRankingRequest(phone, day, sn).set(protocol::field::date, date);
    default:
        return protocol::VarietyDaysRequest(phone, variety, sn);
    }
}

bool LoginDemo(const QString& sn)
{
    return StatusOf(Send(LoginEnvelope(QLatin1String(service::kDemoAccount),
                                       QLatin1String(service::kDemoPassword), sn))) == 0;
}

bool SplitInts(const QString& text, QList<qint64>* values)
{
    values->clear();
    for (const QString& item : text.split(QLatin1Char(','))) {
        bool ok = false;
        // The value is appended before the check. On failure, values keeps the items read so far
        // plus a 0 for the bad one: "1,x" leaves {1, 0} and returns false. Empty text splits into
        // one empty item and also fails.
        values->append(item.toLongLong(&ok));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace orvandel::test
