#include "session/ReplyReaction.h"

#include "platform/ProcessExit.h"
#include "session/Logging.h"
#include "platform/widgets/MessageBoxes.h"

namespace orvandel::session {

ReplyOutcome ReactToDataReply(const protocol::Reply& reply, const ReactionOptions& options)
{
    switch (reply.kind) {
    case protocol::ReplyKind::NoReply:
        qCWarning(lcSession).noquote() << "a data request got no reply (" + reply.problem + ");"
                                       << (options.quiet ? "nothing shown while refreshing" : "the user was told");
        if (!options.quiet)
            platform::ShowErrorMessage(QString::fromUtf8(kNetworkFailureText));
        return ReplyOutcome::NetworkFailure;
    case protocol::ReplyKind::Malformed:
        qCWarning(lcSession).noquote() << "a data reply was ignored:" << reply.problem;
        return ReplyOutcome::Malformed;
    case protocol::ReplyKind::Status:
        break;
    }
    switch (reply.status) {
    case protocol::kStatusSuccess:
        return ReplyOutcome::Success;
    case protocol::kStatusElsewhereOrFrozen:
        qCCritical(lcSession) << "status 3: the account is in use elsewhere or frozen; ending the program";
        platform::ShowInfoMessage(options.loggedElsewhereText);
        platform::ExitProcess(0);
        return ReplyOutcome::LoggedElsewhere;
    case protocol::kStatusNoData:
        qCInfo(lcSession) << "status 5: no data for the date asked";
        if (!options.quiet)
            platform::ShowInfoMessage(QString::fromUtf8(kNoDataText));
        return ReplyOutcome::NoData;
    default:
        qCWarning(lcSession) << "a data reply with status" << reply.status << "was ignored";
        return ReplyOutcome::OtherStatus;
    }
}

} // namespace orvandel::session
