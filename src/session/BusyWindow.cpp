#include "session/BusyWindow.h"

#include <QEvent>

namespace orvandel::session {

BusyCursor::BusyCursor(QWidget* window, RunningRequest& request, QObject* parent)
    : QObject(parent), window_(window), request_(request)
{
    connect(&request_, &RunningRequest::busyChanged, this, &BusyCursor::show);
    if (window_)
        window_->installEventFilter(this);
    if (request_.busy())
        show(true);
}

void BusyCursor::show(bool busy)
{
    if (!window_)
        return;
    if (busy)
        window_->setCursor(Qt::BusyCursor);
    else
        window_->unsetCursor();
}

bool BusyCursor::eventFilter(QObject* watched, QEvent* event)
{
    // The windows that run requests never refuse to close, so the close is as good as done.
    if (watched == window_ && event->type() == QEvent::Close)
        request_.end();
    return QObject::eventFilter(watched, event);
}

} // namespace orvandel::session
