#include "ServiceFixture.h"

#include "platform/Endpoints.h"
#include "protocol/DataReply.h"
#include "protocol/ServiceClient.h"
#include "protocol/TextEncoders.h"

#include <gtest/gtest.h>

namespace orvandel::test {

RunningService::RunningService(const QString& now, const QStringList& extraArguments,
                               const QString& databasePath)
    : databasePath_(databasePath.isEmpty() ? dir_.filePath(QStringLiteral("service.sqlite")) : databasePath)
{
    QStringList arguments{QStringLiteral("--http-port"),    QStringLiteral("0"),
                          QStringLiteral("--udp-port"),     QStringLiteral("0"),
                          QStringLiteral("--picture-port"), QStringLiteral("0"),
                          QStringLiteral("--db"),           databasePath_};
    if (!now.isEmpty())
        arguments << QStringLiteral("--now") << now;
    arguments << extraArguments;
    const service::ParsedOptions parsed = service::ParseServiceOptions(arguments);
    EXPECT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    service_ = std::make_unique<service::DataService>(parsed.options, [this](const QString& line) {
        std::lock_guard lock(consoleMutex_);
        console_ << line;
    });
    QString error;
    EXPECT_TRUE(service_->start(&error)) << error.toStdString();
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

std::optional<QJsonObject> SendLines(const QStringList& lines)
{
    const QString text = protocol::PostForm(platform::ServiceBaseUrl(), lines);
    QJsonObject object;
    if (text.isEmpty() || !protocol::ParseReplyObject(text, &object))
        return std::nullopt;
    return object;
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
    protocol::RequestEnvelope e(1, phone);
    e.set(QStringLiteral("psw"), protocol::Base64Encode(password)).set(QStringLiteral("sn"), sn);
    e.set(QStringLiteral("ver"), version);
    return e;
}

protocol::RequestEnvelope SignUpEnvelope(const QString& phone, const QString& password, const QString& sn)
{
    protocol::RequestEnvelope e(3, phone);
    e.set(QStringLiteral("psw"), protocol::Base64Encode(password)).set(QStringLiteral("sn"), sn);
    return e;
}

protocol::RequestEnvelope DataEnvelope(int code, const QString& phone, const QString& sn,
                                       const QString& variety, const QString& date)
{
    protocol::RequestEnvelope e(code, phone);
    if (code != 7)
        e.set(QStringLiteral("tname"), variety);
    if (code == 4 || code == 7)
        e.set(QStringLiteral("date"), date);
    if (code == 4 || code == 6)
        e.set(QStringLiteral("mtime"), QStringLiteral("2026-12-10 14:20:00"));
    e.set(QStringLiteral("sn"), sn);
    return e;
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
        values->append(item.toLongLong(&ok));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace orvandel::test
