/*
 * Posts one statistics request as the window's shared request and turns the reply into signals.
 * request() takes the window's request with begin(), and once the reply arrives its callback ends
 * it whatever the outcome, so another tab can then ask. ReadDataReply decides both the outcome and
 * any notice, and the notice is emitted before answered, fetched or failed.
 */
#include "features/StatisticsFeed.h"

#include "protocol/Reply.h"
#include "protocol/Transport.h"
#include "session/RunningRequest.h"
#include "session/Session.h"

namespace orvandel::features {

StatisticsFeed::StatisticsFeed(session::Session& session, session::RunningRequest& windowRequest,
                               QObject* parent)
    : QObject(parent), session_(session), windowRequest_(windowRequest)
{
}

bool StatisticsFeed::request(const protocol::RequestEnvelope& envelope)
{
    if (!windowRequest_.begin())
        return false;
    session_.transport().post(
        envelope, windowRequest_.receiver(), [this](const protocol::TransportResult& result) {
            const protocol::Reply reply = protocol::ClassifyReply(result);
            std::optional<session::Notice> told;
            const session::ReplyOutcome outcome = session::ReadDataReply(reply, session_, {}, &told);
            if (told)
                emit notice(*told);
            switch (outcome) {
            case session::ReplyOutcome::Success:
                emit answered(reply.members);
                emit fetched();
                break;
            case session::ReplyOutcome::NoData:
                emit fetched();
                break;
            // The account has ended: only the notice, if any, is told, and none of answered,
            // fetched or failed fires.
            case session::ReplyOutcome::LoggedElsewhere:
                break;
            case session::ReplyOutcome::OtherStatus:
            case session::ReplyOutcome::NetworkFailure:
            case session::ReplyOutcome::Malformed:
                emit failed();
                break;
            }
            windowRequest_.end();
        });
    return true;
}

} // namespace orvandel::features
