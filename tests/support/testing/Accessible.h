#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>

namespace orvandel::test {

// What a screen reader reads of `object`, through the interface Qt's accessibility makes of it.
inline QString AccessibleText(QObject* object, QAccessible::Text text)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(text) : QString();
}

} // namespace orvandel::test
