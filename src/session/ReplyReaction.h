#pragma once

#include "session/DataReplies.h"

namespace orvandel::session {

// Shows a feature's notice as a message box, an error or an information as its kind says.
void ShowNotice(const Notice& notice);

// ReadDataReply, with its notice shown at once: for the windows that read their replies themselves.
ReplyOutcome ReactToDataReply(const protocol::Reply& reply, Session& session, const DataReplyOptions& options = {});

} // namespace orvandel::session
