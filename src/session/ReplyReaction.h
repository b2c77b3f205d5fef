#pragma once

#include "protocol/Reply.h"

#include <QString>

namespace orvandel::session {

inline constexpr const char* kLoggedElsewhereText = "账号已在其它地点登陆,可重新登陆!";
inline constexpr const char* kNoDataText = "无该日期的数据";
inline constexpr const char* kNetworkFailureText = "网络可能异常";

// What a data request makes of its reply once the user has been told what there is to tell.
enum class ReplyOutcome {
    Success,         // status 0: the reply's members carry the data
    LoggedElsewhere, // status 3: the message was shown and the process told to end
    NoData,          // status 5
    OtherStatus,     // any other status: nothing happens
    NetworkFailure,  // no reply at all
    Malformed,       // not a JSON object: abandoned silently
};

struct ReactionOptions {
    // While a window refreshes itself, missing data and lost connections pass silently.
    bool quiet = false;
    QString loggedElsewhereText = QString::fromUtf8(kLoggedElsewhereText);
};

// How every data request (charts, statistics, signal records) reacts to its reply: status 3
// shows `loggedElsewhereText` and ends the process with code 0; status 5 shows
// "无该日期的数据" and no reply "网络可能异常" unless quiet; anything else passes silently.
ReplyOutcome ReactToDataReply(const protocol::Reply& reply, const ReactionOptions& options = {});

} // namespace orvandel::session
