/*
 * Adapts a script clip's audio to a SoundSource, reading it in order from the start and converting
 * it to float.
 */
#include "core/encode/SoundSource.h"

#include <algorithm>
#include <vector>

namespace vcore {

namespace {

class ClipSoundSource : public SoundSource {
public:
    // The clip's info is copied once, and rate, channels and sample count are read from that copy.
    explicit ClipSoundSource(ClipRef clip) : clip_(std::move(clip)), info_(clip_->info()) {}

    int sampleRate() const override { return info_.audioRate; }
    int channels() const override { return info_.channels; }

    int read(float* out, int maxFrames) override {
        // Stops at the clip's sample count, so reads past the end return 0.
        int64_t count = std::min<int64_t>(maxFrames, info_.numAudioSamples - position_);
        if (count <= 0) return 0;
        size_t values = size_t(count) * info_.channels;
        if (info_.sampleType == SampleType::Float) {
            clip_->getAudio(out, position_, count);
        } else {
            scratch_.resize(values);
            clip_->getAudio(scratch_.data(), position_, count);
            // Non-float audio is read as 16-bit, so 16384 becomes 0.5 and -32768 becomes -1.0.
            for (size_t k = 0; k < values; ++k) out[k] = scratch_[k] / 32768.0f;
        }
        position_ += count;
        return int(count);
    }

private:
    ClipRef clip_;
    VideoInfo info_;
    int64_t position_ = 0;
    std::vector<int16_t> scratch_;
};

}  // namespace

std::unique_ptr<SoundSource> ClipSound(ClipRef clip) {
    if (!clip || !clip->info().hasAudio()) throw Error("the script's clip has no audio");
    return std::make_unique<ClipSoundSource>(std::move(clip));
}

}  // namespace vcore
