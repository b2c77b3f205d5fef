#include "session/BusyWindow.h"

#include <QEvent>

namespace orvandel::session {

BusyWindow::BusyWindow(QWidget* window) : window_(window)
{
    if (window_)
        window_->installEventFilter(this);
}

bool BusyWindow::begin()
{
    if (busy())
        return false;
    request_ = new QObject(this);
    if (window_)
        window_->setCursor(Qt::BusyCursor);
    return true;
}

void BusyWindow::end()
{
    if (!busy())
        return;
    // Deleted at once: the transports drop the replies of a receiver that is gone.
    delete request_;
    request_ = nullptr;
    if (window_)
        window_->unsetCursor();
}

bool BusyWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The windows that run requests never refuse to close, so the close is as good as done.
    if (watched == window_ && event->type() == QEvent::Close && busy())
        end();
    return QObject::eventFilter(watched, event);
}

} // namespace orvandel::session
