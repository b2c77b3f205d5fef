/*
 * Puts a data reply's notice on screen: ReactToDataReply lets ReadDataReply fill an optional
 * notice, shows it only when one was set, and passes the outcome on unchanged; ShowNotice picks
 * the message box by the notice's kind.
 */
#include "session/ReplyReaction.h"

#include "platform/widgets/MessageBoxes.h"

namespace orvandel::session {

void ShowNotice(const Notice& notice)
{
    switch (notice.kind) {
    case Notice::Kind::Information:
        platform::ShowInfoMessage(notice.text);
        break;
    case Notice::Kind::Error:
        platform::ShowErrorMessage(notice.text);
        break;
    }
}

ReplyOutcome ReactToDataReply(const protocol::Reply& reply, Session& session, const DataReplyOptions& options)
{
    std::optional<Notice> notice;
    const ReplyOutcome outcome = ReadDataReply(reply, session, options, &notice);
    if (notice)
        ShowNotice(*notice);
    return outcome;
}

} // namespace orvandel::session
