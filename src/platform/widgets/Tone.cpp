#include "platform/widgets/Tone.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <mutex>
#include <numbers>
#include <thread>
#include <utility>
#include <vector>

namespace orvandel::platform {
namespace {

constexpr unsigned kSampleRate = 44100;

// ALSA reports every failure on stderr as well; a computer without a sound card is no fault here.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Plays one tone on the default ALSA device. The device is opened without waiting: a device
// that is busy or missing means silence at once, never a wait.
void PlayOnSoundCard(int hertz, int milliseconds)
{
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return;
    // Writing may block from here on: this is the tone's own thread.
    snd_pcm_nonblock(pcm, 0);
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1,
                           100000) == 0) {
        const auto frames =
            static_cast<std::size_t>(kSampleRate) * static_cast<std::size_t>(milliseconds) / 1000;
        std::vector<short> samples(frames);
        const double step = 2.0 * std::numbers::pi * hertz / kSampleRate;
        for (std::size_t i = 0; i < frames; ++i)
            samples[i] = static_cast<short>(std::lround(8000.0 * std::sin(step * static_cast<double>(i))));
        std::size_t written = 0;
        while (written < frames) {
            const snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples.data() + written, frames - written);
            if (n < 0) {
                if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0)
                    break;
                continue;
            }
            written += static_cast<std::size_t>(n);
        }
        snd_pcm_drain(pcm);
    }
    snd_pcm_close(pcm);
}

// One tone at a time on a thread of its own. A new tone while one still plays is dropped:
// the callers ring far less often than a tone lasts.
class SoundCardTone : public Tone
{
public:
    SoundCardTone() { snd_lib_error_set_handler(&IgnoreAlsaMessage); }

    ~SoundCardTone() override
    {
        if (thread_.joinable())
            thread_.join();
    }

    void play(int hertz, int milliseconds) override
    {
        std::lock_guard lock(mutex_);
        if (playing_)
            return;
        if (thread_.joinable())
            thread_.join(); // finished: playing_ is false
        playing_ = true;
        thread_ = std::thread([this, hertz, milliseconds] {
            PlayOnSoundCard(hertz, milliseconds);
            std::lock_guard done(mutex_);
            playing_ = false;
        });
    }

private:
    std::mutex mutex_;
    std::thread thread_;
    bool playing_ = false;
};

} // namespace

template <> Tone* Replaceable<Tone>::replacement_ = nullptr;

Tone& Tone::real()
{
    static SoundCardTone tone;
    return tone;
}

} // namespace orvandel::platform
