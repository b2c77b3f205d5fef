#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace orvandel::session {

// The one request a window runs at a time. While it runs, the busy cursor is over that window
// (over it only: the other windows stay as usable as ever) and the window starts no other.
// Closing the window abandons the request: a closed window is deleted only later, from the event
// loop, and a reply may be queued before that; its handler must never run on the closed window.
class BusyWindow : public QObject {
public:
    explicit BusyWindow(QWidget* window);

    bool busy() const { return request_ != nullptr; }

    // False, and nothing changes, while a request runs; otherwise the window is busy from now on.
    bool begin();
    // The request is over, or abandoned: the window's cursor is back, the next request may start
    // and the replies still on their way to receiver() are dropped.
    void end();

    // The receiver to post the running request with. It goes when the window closes, and every
    // reply of the request still on its way, already queued or not, goes with it.
    QObject* receiver() const { return request_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    // A child of this object, so that it goes with the window at the latest.
    QObject* request_ = nullptr;
};

} // namespace orvandel::session
