#include "stats/StatisticsRequest.h"

#include "protocol/Reply.h"
#include "protocol/RequestEnvelope.h"
#include "protocol/Transport.h"
#include "session/BusyWindow.h"
#include "session/ReplyReaction.h"
#include "session/Session.h"

namespace orvandel::stats {

void StatisticsRequest(session::Session& session, session::BusyWindow& busy,
                       const protocol::RequestEnvelope& envelope,
                       std::function<void(const QJsonObject& reply)> fill)
{
    busy.begin();
    session.transport().post(envelope, busy.receiver(), [&busy, fill = std::move(fill)](const QByteArray& body) {
        const protocol::Reply reply = protocol::ClassifyReply(body);
        if (session::ReactToDataReply(reply) == session::ReplyOutcome::Success)
            fill(reply.members);
        busy.end();
    });
}

} // namespace orvandel::stats
