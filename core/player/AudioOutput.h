// The sound device of the player: the clip's samples are queued as they are produced and the
// device plays them at its own pace, which makes it the clock the pictures follow.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "core/avs/Clip.h"

namespace vplay {

class AudioOutput {
public:
    // Opens the default device for the clip's rate, channels and sample type, paused. Returns
    // nullptr, with the reason in `whyNot`, when there is no device to play on.
    static std::unique_ptr<AudioOutput> Open(const vcore::VideoInfo& info, std::string& whyNot);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    void queue(const std::vector<uint8_t>& samples);
    void start();
    // Seconds of sound the listener has heard so far.
    double playedSeconds() const;
    int64_t queuedSamples() const { return queuedBytes_ / bytesPerSample_; }

private:
    AudioOutput(SDL_AudioDeviceID device, int rate, int bytesPerSample, int deviceBufferSamples);

    SDL_AudioDeviceID device_;
    int rate_;
    int bytesPerSample_;
    int deviceBufferSamples_;
    int64_t queuedBytes_ = 0;
};

}  // namespace vplay
