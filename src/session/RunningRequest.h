#pragma once

#include <QObject>

namespace orvandel::session {

// The one request a feature runs at a time: while it runs no other starts, and ending it drops
// every reply still on its way (the transports drop the replies of a receiver that is gone).
class RunningRequest : public QObject
{
    Q_OBJECT

public:
    explicit RunningRequest(QObject* parent = nullptr);

    bool busy() const { return receiver_ != nullptr; }

    // False, and nothing changes, while a request runs; otherwise busy from now on.
    bool begin();
    // The request is over, or abandoned: the next may start and the replies still on their way
    // to receiver() are dropped.
    void end();

    // The receiver to post the running request with; null while none runs.
    QObject* receiver() const { return receiver_; }

signals:
    void busyChanged(bool busy);

private:
    // A child of this object, so that it goes with it at the latest.
    QObject* receiver_ = nullptr;
};

} // namespace orvandel::session
