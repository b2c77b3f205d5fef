#pragma once

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

namespace orvandel::test {

// The control of a window with this object name (the names a reader of the window's design
// knows it by). A missing control fails the test.
template <typename T>
T* Control(const QObject* window, const char* objectName)
{
    T* found = window->findChild<T*>(QString::fromLatin1(objectName));
    if (!found)
        ADD_FAILURE() << "no control named " << objectName;
    return found;
}

} // namespace orvandel::test
