#include "core/encode/MusicShaping.h"

#include "core/avs/Clip.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vcore {

namespace {

constexpr int kBlockFrames = 4096;

class ShapedMusic : public SoundSource {
public:
    ShapedMusic(std::unique_ptr<SoundSource> first, SoundOpener reopen, const MusicShape& shape)
        : play_(std::move(first)), reopen_(std::move(reopen)), rate_(play_->sampleRate()), channels_(play_->channels()) {
        fadeIn_ = frames(shape.fadeInSeconds);
        fadeOut_ = frames(shape.fadeOutSeconds);
        limit_ = shape.lengthSeconds >= 0 ? frames(shape.lengthSeconds) : -1;
        loop_ = shape.loop && reopen_ && limit_ >= 0;
        crossFade_ = loop_ ? frames(kLoopCrossFadeSeconds) : 0;
        holdBack_ = std::max(fadeOut_, crossFade_);
    }

    int sampleRate() const override { return rate_; }
    int channels() const override { return channels_; }

    int read(float* out, int maxFrames) override {
        while (!ended_ && held() < holdBack_ + maxFrames) produce();
        int64_t releasable = ended_ ? held() : held() - holdBack_;
        int count = int(std::clamp<int64_t>(releasable, 0, maxFrames));
        const float* from = pending_.data() + head_;
        for (int i = 0; i < count; ++i) {
            float gain = 1.0f;
            int64_t position = released_ + i;
            if (position < fadeIn_) gain *= float(double(position) / double(fadeIn_));
            // Only once the end is known can a frame tell how far it is from it.
            int64_t toEnd = held() - i;
            if (ended_ && toEnd <= endFade_) gain *= float((double(toEnd) - 0.5) / double(endFade_));
            for (int c = 0; c < channels_; ++c) out[size_t(i) * channels_ + c] = from[size_t(i) * channels_ + c] * gain;
        }
        head_ += size_t(count) * channels_;
        released_ += count;
        return count;
    }

private:
    int64_t frames(double seconds) const { return seconds > 0 ? std::llround(seconds * rate_) : 0; }
    int64_t held() const { return int64_t(pending_.size() - head_) / channels_; }

    // A music shorter than twice its fade-out would be heard only fading: it fades over its
    // second half instead.
    void end() {
        ended_ = true;
        endFade_ = std::min(fadeOut_, (released_ + held()) / 2);
    }

    // Appends the next block of the timeline to the held samples, or finds the end.
    void produce() {
        if (limit_ >= 0 && produced_ >= limit_) {
            end();
            return;
        }
        if (head_ > pending_.size() / 2) {
            pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(head_));
            head_ = 0;
        }
        int want = kBlockFrames;
        if (limit_ >= 0) want = int(std::min<int64_t>(want, limit_ - produced_));
        size_t at = pending_.size();
        pending_.resize(at + size_t(want) * channels_);
        int got = play_->read(pending_.data() + at, want);
        pending_.resize(at + size_t(std::max(got, 0)) * channels_);
        if (got > 0) {
            produced_ += got;
            playFrames_ += got;
            return;
        }
        // A play that gave nothing would give nothing again: that ends the sound, too.
        if (!loop_ || playFrames_ == 0) {
            end();
            return;
        }
        startNextPlay();
    }

    // The next play's first frames are laid over the last frames of the play that ended: the
    // old one falls and the new one rises along a quarter sine each, which keeps the loudness
    // of two unrelated sounds even across the join.
    void startNextPlay() {
        play_ = reopen_();
        if (!play_ || play_->sampleRate() != rate_ || play_->channels() != channels_)
            throw Error("the music changed while it was looped");
        int64_t overlap = std::min({crossFade_, playFrames_ / 2, held()});
        std::vector<float> head(size_t(overlap) * channels_);
        int64_t got = 0;
        while (got < overlap) {
            int n = play_->read(head.data() + got * channels_, int(overlap - got));
            if (n <= 0) break;
            got += n;
        }
        overlap = got;
        float* tail = pending_.data() + pending_.size() - size_t(overlap) * channels_;
        for (int64_t i = 0; i < overlap; ++i) {
            double angle = std::numbers::pi / 2 * (double(i) + 0.5) / double(overlap);
            float fall = float(std::cos(angle)), rise = float(std::sin(angle));
            for (int c = 0; c < channels_; ++c) {
                size_t k = size_t(i) * channels_ + c;
                tail[k] = tail[k] * fall + head[k] * rise;
            }
        }
        playFrames_ = got;
    }

    std::unique_ptr<SoundSource> play_;
    SoundOpener reopen_;
    int rate_;
    int channels_;
    int64_t fadeIn_ = 0, fadeOut_ = 0, limit_ = -1, crossFade_ = 0, holdBack_ = 0;
    int64_t endFade_ = 0;  // the fade-out's length once the end is known
    bool loop_ = false;
    bool ended_ = false;
    std::vector<float> pending_;  // interleaved frames produced but not yet handed out
    size_t head_ = 0;             // first value of pending_ not yet handed out
    int64_t produced_ = 0;        // frames of the timeline produced so far
    int64_t released_ = 0;        // frames handed out so far
    int64_t playFrames_ = 0;      // frames the current play has given
};

}  // namespace

std::unique_ptr<SoundSource> ShapeMusic(std::unique_ptr<SoundSource> first, SoundOpener reopen, const MusicShape& shape) {
    if (!first) return first;
    return std::make_unique<ShapedMusic>(std::move(first), std::move(reopen), shape);
}

}  // namespace vcore
