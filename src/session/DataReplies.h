#pragma once

#include "protocol/Reply.h"

#include <QString>

#include <optional>

namespace orvandel::session {

class Session;

inline constexpr const char* kLoggedElsewhereText = "账号已在其它地点登陆,可重新登陆!";
inline constexpr const char* kNoDataText = "无该日期的数据";
inline constexpr const char* kNetworkFailureText = "网络可能异常";

// What a data request makes of its reply.
enum class ReplyOutcome
{
    Success,         // status 0: the reply's members carry the data
    LoggedElsewhere, // status 3: the account was revoked and the program is ending
    NoData,          // status 5
    OtherStatus,     // any other status: nothing happens
    NetworkFailure,  // no reply at all
    Malformed,       // not a JSON object: abandoned silently
};

// Something a feature has to tell the user; the window it belongs to shows it.
struct Notice
{
    enum class Kind
    {
        Information,
        Error
    };
    Kind kind = Kind::Information;
    QString text;

    friend bool operator==(const Notice&, const Notice&) = default;
};

struct DataReplyOptions
{
    // While a window refreshes itself, missing data and lost connections pass silently.
    bool quiet = false;
    // What the user reads when the account turns out to be in use elsewhere.
    QString loggedElsewhereText = QString::fromUtf8(kLoggedElsewhereText);
};

// How every data request (charts, statistics, signal records) reads its reply: status 3 revokes
// the session's account with `loggedElsewhereText`; status 5 gives the notice "无该日期的数据" and
// no reply "网络可能异常", unless quiet; anything else passes silently. `notice` is set when there
// is something to show.
ReplyOutcome ReadDataReply(const protocol::Reply& reply, Session& session, const DataReplyOptions& options,
                           std::optional<Notice>* notice);

} // namespace orvandel::session
