#pragma once

#include "platform/widgets/Tone.h"

#include <utility>
#include <vector>

namespace orvandel::test {

// Records the tones that would be played, from its creation to its destruction.
class ToneRecorder : public platform::Tone
{
public:
    ToneRecorder() : previous_(replace(this)) {}
    ~ToneRecorder() override { replace(previous_); }
    ToneRecorder(const ToneRecorder&) = delete;
    ToneRecorder& operator=(const ToneRecorder&) = delete;

    void play(int hertz, int milliseconds) override { played.emplace_back(hertz, milliseconds); }

    std::vector<std::pair<int, int>> played; // hertz, milliseconds

private:
    Tone* previous_;
};

} // namespace orvandel::test
