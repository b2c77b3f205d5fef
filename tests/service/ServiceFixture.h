#pragma once

#include "protocol/RequestEnvelope.h"
#include "service/DataService.h"
#include "testing/TestEnvironment.h"

#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <mutex>
#include <optional>

namespace orvandel::test {

inline constexpr const char* kDemoSn = "0a1b2c3d";
inline constexpr const char* kOtherSn = "9f8e7d6c";

// The service in this process, on free loopback ports, with its own database and a fixed
// clock. The client's endpoints point at it for the fixture's lifetime.
class RunningService
{
public:
    explicit RunningService(const QString& now = QStringLiteral("2026-12-10 14:20:00"),
                            const QStringList& extraArguments = {}, const QString& databasePath = {});
    ~RunningService();

    service::DataService& service() { return *service_; }
    QString databasePath() const { return databasePath_; }
    QString baseUrl() const;
    QString gatewayUrl() const;
    QStringList consoleLines() const;

private:
    QTemporaryDir dir_;
    QString databasePath_;
    mutable std::mutex consoleMutex_;
    QStringList console_;
    std::unique_ptr<service::DataService> service_;
    std::unique_ptr<ScopedEnv> host_;
    std::unique_ptr<ScopedEnv> port_;
};

// Posts the envelope through the client's own HTTP transport; nothing unless the reply is a
// JSON object.
std::optional<QJsonObject> Send(const protocol::RequestEnvelope& envelope);
// Posts raw form lines to the data service.
std::optional<QJsonObject> SendLines(const QStringList& lines);
int StatusOf(const std::optional<QJsonObject>& reply);

protocol::RequestEnvelope LoginEnvelope(const QString& phone, const QString& password, const QString& sn,
                                        const QString& version = QStringLiteral("1.8.1"));
protocol::RequestEnvelope SignUpEnvelope(const QString& phone, const QString& password,
                                         const QString& sn = QLatin1String(kDemoSn));
// A data request (4, 6, 7 or 8) with the members the client sends; the date goes as given.
protocol::RequestEnvelope DataEnvelope(int code, const QString& phone, const QString& sn,
                                       const QString& variety = QStringLiteral("qh_boli"),
                                       const QString& date = QStringLiteral("2026-12-10"));

// Logs the demo account in from `sn`; true on zt 0.
bool LoginDemo(const QString& sn = QLatin1String(kDemoSn));

// Splits "1,2,3" into integers; false when an item is not one.
bool SplitInts(const QString& text, QList<qint64>* values);

} // namespace orvandel::test
