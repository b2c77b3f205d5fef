#pragma once

#include "session/DataReplies.h"

#include <QJsonObject>
#include <QObject>

namespace orvandel::protocol {
class RequestEnvelope;
}
namespace orvandel::session {
class RunningRequest;
class Session;
} // namespace orvandel::session

namespace orvandel::features {

// The requests of one statistics tab. They run as the window's one request, which all its tabs
// share: a tab asks only while that is free. The reply's status decides what is told: no reply
// "网络可能异常", status 5 "无该日期的数据", status 3 the account's end; status 0 hands the reply
// on to be shown. Anything else, an unreadable reply included, passes silently and what is on
// show stays.
class StatisticsFeed : public QObject
{
    Q_OBJECT

public:
    StatisticsFeed(session::Session& session, session::RunningRequest& windowRequest,
                   QObject* parent = nullptr);

    // Posts `envelope` as the window's request and returns at once; false, and nothing is posted,
    // while the window's request is taken. A closed window's replies are dropped.
    bool request(const protocol::RequestEnvelope& envelope);

signals:
    void notice(const session::Notice& notice);
    // Status 0: the reply object to show.
    void answered(const QJsonObject& reply);
    // The service answered (statuses 0 and 5): what is on show is as of now.
    void fetched();
    // No reply, an unreadable one or another status: what is on show is older.
    void failed();

private:
    session::Session& session_;
    session::RunningRequest& windowRequest_;
};

} // namespace orvandel::features
