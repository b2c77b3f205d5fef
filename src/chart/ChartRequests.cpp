/*
 * Sends the two chart requests and fills a chart section from their replies. Each public function
 * builds its envelope with the current time and device id and hands it to post, which sends it
 * through the query's transport. When the body arrives, post classifies it, lets the session react
 * to its status under the query's quiet setting, and then passes the reply on. On success, show
 * runs the chart engine on the reply's members with the section's kind and state and applies the
 * result; done then reports whether the service answered.
 */
#include "chart/ChartRequests.h"

#include "chart/ChartSection.h"
#include "platform/Clock.h"
#include "protocol/Requests.h"
#include "protocol/TextEncoders.h"
#include "protocol/Transport.h"
#include "session/ReplyReaction.h"

namespace orvandel::chart {
namespace {

// Posts the envelope and hands the classified reply to `handle` once the user has been told what
// its status means.
void post(const ChartQuery& query, const protocol::RequestEnvelope& envelope, const char* loggedElsewhereText,
          std::function<void(const protocol::Reply&)> handle)
{
    session::ReactionOptions options;
    options.quiet = query.quiet;
    options.loggedElsewhereText = QString::fromUtf8(loggedElsewhereText);
    // The callback owns copies of the options and the handler, because the query and its
    // temporaries are gone by the time the reply arrives.
    query.transport.post(envelope, query.receiver,
                         [options, handle = std::move(handle)](const QByteArray& body) {
                             const protocol::Reply reply = protocol::ClassifyReply(body);
                             session::ReactToDataReply(reply, options);
                             handle(reply);
                         });
}

void show(const ChartQuery& query, const QJsonObject& reply, ChartSection& section)
{
    // Resetting here, just before apply, means a refresh that fails never reaches this line, so
    // the last chart stays on show.
    if (query.keepUntilAnswered)
        section.reset();
    const engine::AnalysisSettings& analysis = query.analysis;
    section.apply(engine::RunChart(reply, section.kind(), analysis, section.state()));
}

} // namespace

void FetchTwentyThreeDayChart(const ChartQuery& query, ChartSection& section, std::function<void(bool answered)> done)
{
    post(query,
         protocol::TwentyThreeDayChartRequest(query.account, query.varietyCode, platform::Clock::current().now(),
                                              protocol::DeviceId()),
         "账号已在其它地点登陆,请退出",
         [&section, query, done = std::move(done)](const protocol::Reply& reply) {
             // A failed status leaves the section untouched and only tells the caller.
             if (!reply.succeeded()) {
                 done(false);
                 return;
             }
             show(query, reply.members, section); // the engine reads no div for the day chart
             done(true);
         });
}

void FetchFifteenMinuteChart(const ChartQuery& query, const QDate& date, ChartSection& section,
                             std::function<void(bool answered)> done)
{
    // Unlike the day chart, this passes the session's shared logged-elsewhere text.
    post(query,
         protocol::FifteenMinuteChartRequest(query.account, query.varietyCode, date,
                                             platform::Clock::current().now(), protocol::DeviceId()),
         session::kLoggedElsewhereText,
         [&section, query, done = std::move(done)](const protocol::Reply& reply) {
             if (!reply.succeeded()) {
                 done(false);
                 return;
             }
             show(query, reply.members, section);
             done(true);
         });
}

} // namespace orvandel::chart
