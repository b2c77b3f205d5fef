#pragma once

#include <QDateTime>

namespace orvandel::platform {

// The local wall clock. Everything that reads "now" asks the current clock, so that tests run
// against a fake one. The program only reads the time; it never sets the system clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

    // The clock in use: a test's replacement while one is installed, otherwise the system clock.
    static Clock& current();

protected:
    // Makes `replacement` the clock in use and returns the one it replaces (nullptr: the
    // system clock), which the replacement puts back when it goes.
    static Clock* replace(Clock* replacement);
};

} // namespace orvandel::platform
