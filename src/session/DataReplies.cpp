/*
 * Turns a classified reply to a data request into an outcome. It logs each case and fills the
 * caller's notice only when the user must be told. The reply's kind is settled first, and only a
 * Status reply goes on to its status code.
 */
#include "session/DataReplies.h"

#include "session/Logging.h"
#include "session/Session.h"

namespace orvandel::session {

ReplyOutcome ReadDataReply(const protocol::Reply& reply, Session& session, const DataReplyOptions& options,
                           std::optional<Notice>* notice)
{
    // Reset first, so a caller reusing one optional never shows a notice left over from an earlier
    // reply.
    notice->reset();
    switch (reply.kind) {
    case protocol::ReplyKind::NoReply:
        qCWarning(lcSession).noquote()
            << "a data request got no reply (" + reply.problem + ");"
            << (options.quiet ? "nothing shown while refreshing" : "the user is told");
        if (!options.quiet)
            *notice = Notice{Notice::Kind::Error, QString::fromUtf8(kNetworkFailureText)};
        return ReplyOutcome::NetworkFailure;
    // A malformed reply sets no notice, even when not quiet.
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
        qCCritical(lcSession) << "status 3: the account is in use elsewhere or frozen; the program ends";
        // The account is revoked whatever `quiet` says; the outcome tells the caller to do nothing
        // more with the reply.
        session.revokeAccount(options.loggedElsewhereText);
        return ReplyOutcome::LoggedElsewhere;
    case protocol::kStatusNoData:
        qCInfo(lcSession) << "status 5: no data for the date asked";
        if (!options.quiet)
            *notice = Notice{Notice::Kind::Information, QString::fromUtf8(kNoDataText)};
        return ReplyOutcome::NoData;
    // Any status not named above is only logged: no notice, and the caller gets OtherStatus.
    default:
        qCWarning(lcSession) << "a data reply with status" << reply.status << "was ignored";
        return ReplyOutcome::OtherStatus;
    }
}

} // namespace orvandel::session
