/*
 * Without focus the wheel event is ignored, so it passes on to the parent.
 */
#include "stats/DatePicker.h"

#include <QWheelEvent>

namespace orvandel::stats {

void DatePicker::wheelEvent(QWheelEvent* event)
{
    if (hasFocus())
        QDateEdit::wheelEvent(event);
    else
        event->ignore();
}

} // namespace orvandel::stats
