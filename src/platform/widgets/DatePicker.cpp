#include "platform/widgets/DatePicker.h"

#include <QWheelEvent>

namespace orvandel::platform {

void DatePicker::wheelEvent(QWheelEvent* event)
{
    if (hasFocus())
        QDateEdit::wheelEvent(event);
    else
        event->ignore();
}

} // namespace orvandel::platform
