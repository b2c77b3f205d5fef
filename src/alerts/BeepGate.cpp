#include "alerts/BeepGate.h"

#include "platform/Clock.h"
#include "platform/widgets/Tone.h"

namespace orvandel::alerts {

bool BeepGate::beep()
{
    const QDateTime now = platform::Clock::current().now();
    // A clock put back (now before the last beep) opens the gate rather than closing it for good.
    if (lastBeep_.isValid() && now >= lastBeep_ && lastBeep_.msecsTo(now) < kQuietMs)
        return false;
    lastBeep_ = now;
    platform::Tone::current().play(kHertz, kMilliseconds);
    return true;
}

} // namespace orvandel::alerts
