#include "session/ReplyReaction.h"

#include "platform/ProcessExit.h"
#include "platform/widgets/MessageBoxes.h"

namespace orvandel::session {

ReplyOutcome ReactToDataReply(const protocol::Reply& reply, const ReactionOptions& options)
{
    switch (reply.kind) {
    case protocol::ReplyKind::NoReply:
        if (!options.quiet)
            platform::ShowErrorMessage(QString::fromUtf8(kNetworkFailureText));
        return ReplyOutcome::NetworkFailure;
    case protocol::ReplyKind::Malformed:
        return ReplyOutcome::Malformed;
    case protocol::ReplyKind::Status:
        break;
    }
    switch (reply.status) {
    case protocol::kStatusSuccess:
        return ReplyOutcome::Success;
    case protocol::kStatusElsewhereOrFrozen:
        platform::ShowInfoMessage(options.loggedElsewhereText);
        platform::ExitProcess(0);
        return ReplyOutcome::LoggedElsewhere;
    case protocol::kStatusNoData:
        if (!options.quiet)
            platform::ShowInfoMessage(QString::fromUtf8(kNoDataText));
        return ReplyOutcome::NoData;
    default:
        return ReplyOutcome::OtherStatus;
    }
}

} // namespace orvandel::session
