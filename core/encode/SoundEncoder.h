// The sound stream of the output: takes the source's float samples, applies the volume,
// converts rate, channels and sample format with libswresample, cuts them into the encoder's
// frames and hands the packets to the container.
#pragma once

#include "core/encode/AudioCodec.h"
#include "core/encode/OutputFile.h"
#include "core/encode/SoundSource.h"

#include <memory>
#include <vector>

struct SwrContext;
struct AVAudioFifo;

namespace vcore {

class SoundEncoder {
public:
    // volume: 256 leaves the loudness as it is. maxSamples: output samples to write at most
    // (< 0: until the source ends).
    SoundEncoder(const AudioPlan& plan, SoundSource& source, OutputFile& output, int volume, int64_t maxSamples);
    ~SoundEncoder();

    // Encodes until the output holds `seconds` of sound or the source has ended.
    void encodeUntil(double seconds);
    // Encodes the rest and drains the encoder.
    void finish();
    bool ended() const { return ended_; }

private:
    void pull();
    void encodeFrames(bool flushing);

    AudioPlan plan_;
    SoundSource& source_;
    OutputFile& output_;
    std::unique_ptr<AudioCodec> codec_;
    AVStream* stream_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    AVFrame* frame_ = nullptr;
    float gain_ = 1.0f;
    int64_t maxSamples_;
    int64_t written_ = 0;  // samples handed to the encoder
    bool ended_ = false;
    std::vector<float> input_;
    int pullFrames_ = 0;  // source samples read per step
};

}  // namespace vcore
