#pragma once

#include "platform/Replaceable.h"

#include <memory>

namespace orvandel::platform {

// The computer's speaker: a plain sine tone for the alert beep. Playing never blocks the
// caller and never reports a failure; without a sound device the tone is simply not heard.
class Tone : public Replaceable<Tone>
{
public:
    virtual ~Tone() = default;
    // Starts a tone of `hertz` for `milliseconds` and returns at once.
    virtual void play(int hertz, int milliseconds) = 0;

private:
    friend class Replaceable<Tone>;
    // The service itself: the sound card through ALSA.
    static Tone& real();
};

template <> Tone* Replaceable<Tone>::replacement_;

} // namespace orvandel::platform
