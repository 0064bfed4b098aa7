// Dissolve: clips joined with an overlap in which the first blends into the second.
//
// Frame k of an overlap of n frames carries (k + 1) / (n + 1) of the second clip: no blended
// frame repeats a frame of either clip, and the transition scripts rely on that timing.
#include "core/filters/Dissolve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

// 1.0 in 15-bit fixed point: blend weights run from 0 up to this, and the final >> 15 divides by
// it.
constexpr int kWeightOne = 32768;

class DissolveClip : public FilterClip {
public:
    DissolveClip(ClipRef first, ClipRef second, int overlap)
        : first_(std::move(first)), second_(std::move(second)), overlap_(overlap) {
        vi_ = first_->info();
        fadeStart_ = first_->info().numFrames - overlap_;
        // Two 4-frame clips with overlap 2 give 4 + 4 - 2 = 6 frames, with fadeStart_ at 2.
        vi_.numFrames = first_->info().numFrames + second_->info().numFrames - overlap_;
        if (vi_.hasAudio()) {
            // The sound's cross-fade starts at the sample matching fadeStart_ and runs until the
            // first clip's sound ends; if that sound ends earlier, audioOverlap_ is 0.
            audioFadeStart_ = AudioSamplesFromFrames(vi_, fadeStart_);
            audioOverlap_ = std::max<int64_t>(first_->info().numAudioSamples - audioFadeStart_, 0);
            // The sound lasts until the later of the two ends: with 40 samples a frame and overlap
            // 2, 80 + 160 = 240 against the first clip's 160.
            vi_.numAudioSamples = std::max(audioFadeStart_ + second_->info().numAudioSamples,
                                           first_->info().numAudioSamples);
        }
    }

    FrameRef getFrame(int n) override {
        if (n < fadeStart_) return first_->getFrame(n);
        // With overlap 0, fadeStart_ equals the first clip's length, so this branch and the one
        // above cover every frame and none is blended.
        if (n >= first_->info().numFrames) return second_->getFrame(n - fadeStart_);
        FrameRef a = first_->getFrame(n);
        FrameRef b = second_->getFrame(n - fadeStart_);
        // Step k = n - fadeStart_ gets (k + 1) * 32768 / (overlap_ + 1). With overlap 3, k = 0
        // gives 8192 (a quarter) and k = 2 gives 24576, so neither 0 nor 32768 is ever used.
        const int weight = int(int64_t(n - fadeStart_ + 1) * kWeightOne / (overlap_ + 1));
        auto out = std::make_shared<Frame>(a->width(), a->height(), a->pixelType());
        for (int p = 0; p < out->planeCount(); ++p)
            for (int y = 0; y < out->planeHeight(p); ++y) {
                const uint8_t* ra = a->data(p) + size_t(y) * a->pitch(p);
                const uint8_t* rb = b->data(p) + size_t(y) * b->pitch(p);
                uint8_t* ro = out->data(p) + size_t(y) * out->pitch(p);
                // Adding half of kWeightOne rounds to the nearest value: blending 0 into 200 at
                // weight 8192 gives (200 * 8192 + 16384) >> 15 = 50.
                for (int x = 0; x < out->rowSize(p); ++x)
                    ro[x] = uint8_t((ra[x] * (kWeightOne - weight) + rb[x] * weight + kWeightOne / 2) >> 15);
            }
        return out;
    }

    void getAudio(void* buffer, int64_t start, int64_t count) override {
        if (count <= 0) return;
        const int channels = vi_.channels;
        const size_t values = size_t(count) * channels;
        const int bps = vi_.bytesPerAudioSample();
        std::vector<uint8_t> a(size_t(count) * bps), b(size_t(count) * bps);
        // Each clip is read at its own position, the second one shifted back by audioFadeStart_,
        // and each passes its own sample count as the limit.
        ReadAudioLimited(*first_, a.data(), start, count, first_->info().numAudioSamples);
        ReadAudioLimited(*second_, b.data(), start - audioFadeStart_, count, second_->info().numAudioSamples);
        // Before the overlap only the first clip sounds and after it only the second; inside,
        // the second rises in a straight line.
        auto share = [&](size_t i) {
            // i / channels turns an interleaved value index into a sample index, so every channel
            // of one sample gets the same share; in an 80-sample overlap, sample s gets (s + 1) /
            // 81.
            const int64_t s = start + int64_t(i / channels) - audioFadeStart_;
            if (s < 0) return 0.0;
            if (s >= audioOverlap_) return 1.0;
            return double(s + 1) / double(audioOverlap_ + 1);
        };
        if (vi_.sampleType == SampleType::Float) {
            const auto* fa = reinterpret_cast<const float*>(a.data());
            const auto* fb = reinterpret_cast<const float*>(b.data());
            auto* out = static_cast<float*>(buffer);
            for (size_t i = 0; i < values; ++i) out[i] = float(fa[i] + (fb[i] - fa[i]) * share(i));
        } else {
            const auto* ia = reinterpret_cast<const int16_t*>(a.data());
            const auto* ib = reinterpret_cast<const int16_t*>(b.data());
            auto* out = static_cast<int16_t*>(buffer);
            for (size_t i = 0; i < values; ++i) out[i] = int16_t(std::lround(ia[i] + (ib[i] - ia[i]) * share(i)));
        }
    }

private:
    ClipRef first_, second_;
    int overlap_;
    int fadeStart_ = 0;
    int64_t audioFadeStart_ = 0;
    int64_t audioOverlap_ = 0;
};

void CheckJoinable(const VideoInfo& a, const VideoInfo& b) {
    if (a.hasVideo() != b.hasVideo()) FilterError("Dissolve", "one clip has video and the other doesn't");
    if (a.hasAudio() != b.hasAudio()) FilterError("Dissolve", "one clip has audio and the other doesn't");
    if (a.hasVideo()) {
        if (a.width != b.width || a.height != b.height) FilterError("Dissolve", "frame sizes don't match");
        if (a.pixelType != b.pixelType) FilterError("Dissolve", "video formats don't match");
        const double fa = a.fps(), fb = b.fps();
        // Frame rates are compared with a relative tolerance of one part in a million, so rates
        // that differ only by floating-point rounding still join.
        if (std::fabs(fa - fb) > 1e-6 * std::max(fa, fb)) FilterError("Dissolve", "video frame rates don't match");
    }
    if (a.hasAudio() && (a.channels != b.channels || a.audioRate != b.audioRate))
        FilterError("Dissolve", "the audio channels or sample rates don't match");
}

Value CreateDissolve(const Arguments& args, ScriptEnvironment&) {
    const int overlap = args.asInt(1, 0);
    // Script calls refuse a negative overlap, whereas DissolveClips itself would clamp one to 0.
    if (overlap < 0) FilterError("Dissolve", "the overlap must not be negative");
    ClipRef result;
    for (const Value& v : args.list(0)) {
        ClipRef clip = std::get<ClipRef>(v);
        // Clips fold from the left with one overlap: Dissolve(a, b, c, 2) is Dissolve(Dissolve(a,
        // b, 2), c, 2), and a single clip comes back unchanged.
        result = result ? DissolveClips(result, clip, overlap) : clip;
    }
    return result;
}

}  // namespace

ClipRef DissolveClips(ClipRef first, ClipRef second, int overlap) {
    CheckJoinable(first->info(), second->info());
    // Mixed sample types are settled by turning both clips' sound to float, so getAudio only ever
    // sees one type.
    if (first->info().sampleType != second->info().sampleType) {
        first = AudioAsFloat(first);
        second = AudioAsFloat(second);
    }
    // An overlap longer than a clip blends over the whole of the shorter one.
    overlap = std::clamp(overlap, 0, std::min(first->info().numFrames, second->info().numFrames));
    // After the clamp, 0 <= overlap <= both lengths, which keeps fadeStart_ from going negative in
    // the constructor.
    return std::make_shared<DissolveClip>(std::move(first), std::move(second), overlap);
}

void RegisterDissolve(FunctionRegistrar& r) { r.addFunction("Dissolve", "c+i", CreateDissolve); }

}  // namespace vcore
