#include "features/BeepGate.h"

#include "platform/Clock.h"

namespace orvandel::features {

bool BeepGate::pass()
{
    const QDateTime now = platform::Clock::current().now();
    // A clock put back (now before the last beep) opens the gate rather than closing it for good.
    if (lastBeep_.isValid() && now >= lastBeep_ && lastBeep_.msecsTo(now) < kQuietMs)
        return false;
    lastBeep_ = now;
    return true;
}

} // namespace orvandel::features
