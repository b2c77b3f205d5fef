#include "stats/StatisticsRequest.h"

#include "protocol/Reply.h"
#include "protocol/RequestEnvelope.h"
#include "protocol/Transport.h"
#include "session/ReplyReaction.h"
#include "session/Session.h"

#include <QApplication>

namespace orvandel::stats {
namespace {

// The busy cursor for the length of a request, restored whatever happens.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void StatisticsRequest(session::Session& session, const protocol::RequestEnvelope& envelope,
                       const std::function<void(const QJsonObject& reply)>& fill)
{
    BusyCursor busy;
    const protocol::Reply reply = protocol::ClassifyReply(session.transport().post(envelope));
    if (session::ReactToDataReply(reply) == session::ReplyOutcome::Success)
        fill(reply.members);
}

} // namespace orvandel::stats
