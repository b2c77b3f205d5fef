#include "platform/widgets/DatePicker.h"

#include <QLineEdit>
#include <QWheelEvent>

namespace orvandel::platform {

bool DatePicker::event(QEvent* event)
{
    // The field inside the picker is what the keyboard types into; a screen reader calls it by
    // the picker's name, which the form gives after the picker is made.
    if (event->type() == QEvent::Polish)
        lineEdit()->setAccessibleName(accessibleName());
    return QDateEdit::event(event);
}

void DatePicker::wheelEvent(QWheelEvent* event)
{
    if (hasFocus())
        QDateEdit::wheelEvent(event);
    else
        event->ignore();
}

} // namespace orvandel::platform
