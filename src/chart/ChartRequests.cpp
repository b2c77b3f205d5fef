#include "chart/ChartRequests.h"

#include "chart/ChartSection.h"
#include "engine/ChartEngine.h"
#include "platform/Clock.h"
#include "protocol/DataReply.h"
#include "protocol/RequestEnvelope.h"
#include "protocol/ServiceClient.h"
#include "session/SessionState.h"
#include "settings/AlertSettings.h"

#include <QApplication>

namespace orvandel::chart {
namespace {

constexpr int kFifteenMinuteCode = 4;
constexpr int kTwentyThreeDayCode = 6;

// The busy cursor for the length of a request, restored whatever happens.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

protocol::RequestEnvelope chartEnvelope(int code, const QString& varietyCode, const QDate* date)
{
    protocol::RequestEnvelope envelope(code, session::SessionState.account);
    envelope.set(QStringLiteral("tname"), varietyCode);
    if (date)
        envelope.set(QStringLiteral("date"), date->toString(QStringLiteral("yyyy-MM-dd")));
    envelope.set(QStringLiteral("mtime"),
                 platform::Clock::current().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    envelope.setDeviceId();
    return envelope;
}

protocol::DataReply post(const protocol::RequestEnvelope& envelope, bool quiet, const char* loggedElsewhere)
{
    protocol::DataReplyOptions options;
    options.quiet = quiet;
    options.loggedElsewhereText = QString::fromUtf8(loggedElsewhere);
    return protocol::ReactToDataReply(protocol::PostEnvelope(envelope), options);
}

// The alert settings as they are now: a change in the settings dialog shows from the next query on.
engine::AnalysisSettings currentAnalysisSettings()
{
    engine::AnalysisSettings current;
    current.upperThreshold = settings::UpperAlertThreshold;
    current.lowerThreshold = settings::LowerAlertThreshold;
    current.longShortAlertsOn = settings::LongShortAlertsOn;
    return current;
}

void render(ChartSection& section, const QJsonObject& reply)
{
    const engine::ChartResult result =
        engine::RunChart(reply, section.kind(), currentAnalysisSettings(), section.state());
    section.apply(result);
}

} // namespace

QString Fetch23DayChart(ChartSection& section, const QString& varietyCode, bool quiet)
{
    BusyCursor busy;
    const protocol::DataReply reply =
        post(chartEnvelope(kTwentyThreeDayCode, varietyCode, nullptr), quiet, "账号已在其它地点登陆,请退出");
    if (!reply.succeeded())
        return {};
    render(section, reply.object); // the engine reads no div for the day chart
    return QStringLiteral("ok");
}

QString Fetch15MinuteChart(ChartSection& section, const QString& varietyCode, const QDate& date, bool quiet)
{
    BusyCursor busy;
    const protocol::DataReply reply =
        post(chartEnvelope(kFifteenMinuteCode, varietyCode, &date), quiet, protocol::kLoggedElsewhereText);
    if (!reply.succeeded())
        return {};
    const QString summary = reply.object.value(QStringLiteral("s")).toString();
    render(section, reply.object);
    return summary;
}

} // namespace orvandel::chart
