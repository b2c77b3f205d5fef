#pragma once

#include <QJsonObject>

#include <functional>

namespace orvandel::protocol {
class RequestEnvelope;
}
namespace orvandel::session {
class Session;
}

namespace orvandel::stats {

// The one request routine of the statistics window. With the busy cursor up it posts
// `envelope`, tells the user what the status means (no reply: "网络可能异常"; 5: "无该日期的数据";
// 3: the notice, then the program ends) and on status 0 hands the reply object to `fill`.
// Anything else, an unreadable reply included, passes silently; the grid keeps what it shows.
void StatisticsRequest(session::Session& session, const protocol::RequestEnvelope& envelope,
                       const std::function<void(const QJsonObject& reply)>& fill);

} // namespace orvandel::stats
