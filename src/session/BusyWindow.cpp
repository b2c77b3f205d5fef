#include "session/BusyWindow.h"

namespace orvandel::session {

bool BusyWindow::begin()
{
    if (busy_)
        return false;
    busy_ = true;
    if (window_)
        window_->setCursor(Qt::BusyCursor);
    return true;
}

void BusyWindow::end()
{
    if (!busy_)
        return;
    busy_ = false;
    if (window_)
        window_->unsetCursor();
}

} // namespace orvandel::session
