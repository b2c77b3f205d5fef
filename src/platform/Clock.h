#pragma once

#include "platform/Replaceable.h"

#include <QDateTime>

namespace orvandel::platform {

// The local wall clock. Everything that reads "now" asks the current clock, so that tests run
// against a fake one. The program only reads the time; it never sets the system clock.
class Clock : public Replaceable<Clock>
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;

private:
    friend class Replaceable<Clock>;
    // The service itself: the system clock.
    static Clock& real();
};

template <> Clock* Replaceable<Clock>::replacement_;

} // namespace orvandel::platform
