/*
 * Posts one statistics request and handles its reply. The busy window is taken, and the envelope
 * is posted with a callback bound to the busy window's receiver. The callback classifies the body
 * and lets the session react to its status. On success it fills the grid and dates the data flag.
 * `busy.end()` runs after every outcome.
 */
#include "stats/StatisticsRequest.h"

#include "protocol/Reply.h"
#include "protocol/RequestEnvelope.h"
#include "protocol/Transport.h"
#include "session/BusyWindow.h"
#include "session/FreshnessLabel.h"
#include "session/ReplyReaction.h"
#include "session/Session.h"

namespace orvandel::stats {

void StatisticsRequest(session::Session& session, session::BusyWindow& busy, session::FreshnessLabel& dataTime,
                       const protocol::RequestEnvelope& envelope,
                       std::function<void(const QJsonObject& reply)> fill)
{
    busy.begin();
    // The callback holds `session`, `busy` and `dataTime` by reference, so all three must still
    // exist whenever a reply arrives.
    session.transport().post(envelope, busy.receiver(),
                             [&session, &busy, &dataTime, fill = std::move(fill)](const QByteArray& body) {
                                 const protocol::Reply reply = protocol::ClassifyReply(body);
                                 switch (session::ReactToDataReply(reply, session)) {
                                 case session::ReplyOutcome::Success:
                                     // The grid is filled before the flag is dated, so the time
                                     // shown belongs to data already in the grid.
                                     fill(reply.members);
                                     dataTime.fetched();
                                     break;
                                 case session::ReplyOutcome::NoData:
                                     dataTime.fetched();
                                     break;
                                 // The session has already acted on this status, so the data flag
                                 // is left as it was.
                                 case session::ReplyOutcome::LoggedElsewhere:
                                     break;
                                 case session::ReplyOutcome::OtherStatus:
                                 case session::ReplyOutcome::NetworkFailure:
                                 case session::ReplyOutcome::Malformed:
                                     dataTime.failed();
                                     break;
                                 }
                                 // Reached by every outcome, so each reply frees the window for
                                 // the next query.
                                 busy.end();
                             });
}

} // namespace orvandel::stats
