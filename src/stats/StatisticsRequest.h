#pragma once

#include <QJsonObject>

#include <functional>

namespace orvandel::protocol {
class RequestEnvelope;
}
namespace orvandel::session {
class BusyWindow;
class FreshnessLabel;
class Session;
}

namespace orvandel::stats {

// The one request routine of the statistics window. It makes `busy` busy, posts `envelope` and
// returns at once. When the reply is in (and the window has not closed meanwhile) it tells the
// user what the status means (no reply: "网络可能异常"; 5: "无该日期的数据"; 3: the notice, then the program
// ends), on status 0 hands the reply object to `fill`, and ends `busy`. Anything else, an
// unreadable reply included, passes silently; the grid keeps what it shows. The grid's data flag
// shows when the service answered (statuses 0 and 5) or turns red (no reply, an unreadable reply,
// any other status). The caller checks that `busy` is free first.
void StatisticsRequest(session::Session& session, session::BusyWindow& busy, session::FreshnessLabel& dataTime,
                       const protocol::RequestEnvelope& envelope,
                       std::function<void(const QJsonObject& reply)> fill);

} // namespace orvandel::stats
