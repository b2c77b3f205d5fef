#include "chart/ChartRequests.h"

#include "chart/ChartSection.h"
#include "platform/Clock.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/Transport.h"
#include "session/ReplyReaction.h"

#include <QApplication>

namespace orvandel::chart {
namespace {

// The busy cursor for the length of a request, restored whatever happens.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

protocol::Reply post(const ChartQuery& query, const protocol::RequestEnvelope& envelope,
                     const char* loggedElsewhereText)
{
    const protocol::Reply reply = protocol::ClassifyReply(query.transport.post(envelope));
    session::ReactionOptions options;
    options.quiet = query.quiet;
    options.loggedElsewhereText = QString::fromUtf8(loggedElsewhereText);
    session::ReactToDataReply(reply, options);
    return reply;
}

void show(const ChartQuery& query, const QJsonObject& reply, ChartSection& section)
{
    section.apply(engine::RunChart(reply, section.kind(), query.analysis, section.state()));
}

} // namespace

bool FetchTwentyThreeDayChart(const ChartQuery& query, ChartSection& section)
{
    BusyCursor busy;
    const protocol::Reply reply =
        post(query,
             protocol::TwentyThreeDayChartRequest(query.account, query.varietyCode, platform::Clock::current().now(),
                                                  protocol::DeviceId()),
             "账号已在其它地点登陆,请退出");
    if (!reply.succeeded())
        return false;
    show(query, reply.members, section); // the engine reads no div for the day chart
    return true;
}

QString FetchFifteenMinuteChart(const ChartQuery& query, const QDate& date, ChartSection& section)
{
    BusyCursor busy;
    const protocol::Reply reply =
        post(query,
             protocol::FifteenMinuteChartRequest(query.account, query.varietyCode, date,
                                                 platform::Clock::current().now(), protocol::DeviceId()),
             session::kLoggedElsewhereText);
    if (!reply.succeeded())
        return {};
    show(query, reply.members, section);
    return reply.members.value(protocol::field::summary).toString();
}

} // namespace orvandel::chart
