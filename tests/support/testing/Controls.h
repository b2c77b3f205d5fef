#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace orvandel::test {

// Thrown for a control that a window lacks. GoogleTest reports the exception as the test's
// failure and goes on with the next test, where a null pointer would end the whole run.
class MissingControl : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The control of a window with this object name (the names a reader of the window's design
// knows it by). A missing control ends the test as a failure: callers may chain `->`.
template <typename T> T* Control(const QObject* window, const char* objectName)
{
    T* found = window->findChild<T*>(QString::fromLatin1(objectName));
    if (!found)
        throw MissingControl(std::string("no control named ") + objectName + " of the type asked for");
    return found;
}

} // namespace orvandel::test
