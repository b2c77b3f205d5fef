#pragma once

#include <QPointer>
#include <QWidget>

namespace orvandel::session {

// The one request a window runs at a time. While it runs, the busy cursor is over that window
// (over it only: the other windows stay as usable as ever) and the window starts no other.
class BusyWindow {
public:
    explicit BusyWindow(QWidget* window) : window_(window) {}

    bool busy() const { return busy_; }

    // False, and nothing changes, while a request runs; otherwise the window is busy from now on.
    bool begin();
    // The request is over: the window's cursor is back and the next request may start.
    void end();

private:
    QPointer<QWidget> window_;
    bool busy_ = false;
};

} // namespace orvandel::session
