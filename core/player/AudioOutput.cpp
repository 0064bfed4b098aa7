#include "core/player/AudioOutput.h"

#include <algorithm>

namespace vplay {

std::unique_ptr<AudioOutput> AudioOutput::Open(const vcore::VideoInfo& info, std::string& whyNot) {
    if (!info.hasAudio()) {
        whyNot = "the clip has no sound";
        return nullptr;
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        whyNot = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = info.audioRate;
    wanted.format = info.sampleType == vcore::SampleType::Float ? AUDIO_F32SYS : AUDIO_S16SYS;
    wanted.channels = Uint8(info.channels);
    // About 20 ms a buffer: short enough for the pictures to follow the sound closely.
    wanted.samples = 1024;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware takes, so the queue stays in
    // the clip's own format.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        whyNot = SDL_GetError();
        return nullptr;
    }
    return std::unique_ptr<AudioOutput>(new AudioOutput(device, info.audioRate, info.bytesPerAudioSample(),
                                                        obtained.samples));
}

AudioOutput::AudioOutput(SDL_AudioDeviceID device, int rate, int bytesPerSample, int deviceBufferSamples)
    : device_(device), rate_(rate), bytesPerSample_(bytesPerSample), deviceBufferSamples_(deviceBufferSamples) {}

AudioOutput::~AudioOutput() { SDL_CloseAudioDevice(device_); }

void AudioOutput::queue(const std::vector<uint8_t>& samples) {
    if (samples.empty()) return;
    if (SDL_QueueAudio(device_, samples.data(), Uint32(samples.size())) == 0) queuedBytes_ += int64_t(samples.size());
}

void AudioOutput::start() { SDL_PauseAudioDevice(device_, 0); }

double AudioOutput::playedSeconds() const {
    const int64_t handedToDevice = (queuedBytes_ - int64_t(SDL_GetQueuedAudioSize(device_))) / bytesPerSample_;
    // The device's own buffer is still to be heard.
    const int64_t heard = std::max<int64_t>(0, handedToDevice - deviceBufferSamples_);
    return double(heard) / rate_;
}

}  // namespace vplay
