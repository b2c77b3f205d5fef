#pragma once

#include <memory>

namespace orvandel::platform {

// The computer's speaker: a plain sine tone for the alert beep. Playing never blocks the
// caller and never reports a failure; without a sound device the tone is simply not heard.
class Tone {
public:
    virtual ~Tone() = default;
    // Starts a tone of `hertz` for `milliseconds` and returns at once.
    virtual void play(int hertz, int milliseconds) = 0;

    // A test's replacement while one is installed, otherwise the sound card through ALSA.
    static Tone& current();

protected:
    // Makes `replacement` the tone in use and returns the one it replaces (nullptr: the real one).
    static Tone* replace(Tone* replacement);
};

} // namespace orvandel::platform
