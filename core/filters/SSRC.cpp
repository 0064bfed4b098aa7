// SSRC: the audio resampled to another rate, always as 32-bit float. A windowed-sinc
// resampler that computes any stretch of output from the source directly, so the audio can be
// asked for in any order.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

// Sets the window: with cutoff 1, samples within 16 on each side of the centre contribute.
constexpr int kZeroCrossings = 16;

double Sinc(double x) {
    // Returns the limit 1 near zero instead of computing 0/0.
    if (std::fabs(x) < 1e-9) return 1.0;
    return std::sin(M_PI * x) / (M_PI * x);
}

class SSRCClip : public FilterClip {
public:
    // The child is turned into float audio, so the buffers below hold floats.
    SSRCClip(ClipRef child, int rate) : child_(AudioAsFloat(std::move(child))) {
        vi_ = child_->info();
        sourceRate_ = vi_.audioRate;
        vi_.audioRate = rate;
        vi_.sampleType = SampleType::Float;
        int64_t n = child_->info().numAudioSamples;
        // Rounds up: n * rate / sourceRate. The 128-bit product keeps n * rate from overflowing.
        vi_.numAudioSamples = int64_t((__int128(n) * rate + sourceRate_ - 1) / sourceRate_);
    }
    FrameRef getFrame(int n) override { return child_->getFrame(n); }

    void getAudio(void* buffer, int64_t start, int64_t count) override {
        auto* out = static_cast<float*>(buffer);
        const int channels = vi_.channels;
        const int64_t sourceLength = child_->info().numAudioSamples;
        // When the rates are equal the samples are copied unchanged.
        if (sourceRate_ == vi_.audioRate) {
            ReadAudioLimited(*child_, out, start, count, sourceLength);
            return;
        }
        const double ratio = double(sourceRate_) / vi_.audioRate;  // source samples per output sample
        // Downsampling lowers the cutoff below the new Nyquist; for 48000 to 24000, ratio 2 gives
        // cutoff 0.5 and support 32 source samples.
        const double cutoff = std::min(1.0, 1.0 / ratio);
        const double support = kZeroCrossings / cutoff;
        // One read covers the taps of every output sample in the request.
        int64_t first = int64_t(std::floor(start * ratio - support));
        int64_t last = int64_t(std::ceil((start + count) * ratio + support));
        std::vector<float> in(size_t(last - first + 1) * channels);
        ReadAudioLimited(*child_, in.data(), first, last - first + 1, sourceLength);
        for (int64_t i = 0; i < count; ++i) {
            // Output positions outside the clip are silent.
            if (start + i < 0 || start + i >= vi_.numAudioSamples) {
                for (int c = 0; c < channels; ++c) out[i * channels + c] = 0;
                continue;
            }
            double center = (start + i) * ratio;
            // Taps are clamped to the window that was read.
            int64_t from = std::max(first, int64_t(std::ceil(center - support)));
            int64_t to = std::min(last, int64_t(std::floor(center + support)));
            for (int c = 0; c < channels; ++c) out[i * channels + c] = 0;
            for (int64_t s = from; s <= to; ++s) {
                double x = (s - center) * cutoff;
                // A sinc low-pass scaled by the cutoff, under a sinc window stretched to
                // kZeroCrossings (a Lanczos window).
                double w = cutoff * Sinc(x) * Sinc(x / kZeroCrossings);
                const float* sample = &in[size_t(s - first) * channels];
                for (int c = 0; c < channels; ++c) out[i * channels + c] += float(w * sample[c]);
            }
        }
    }

private:
    ClipRef child_;
    int sourceRate_;
};

Value CreateSSRC(const Arguments& args, ScriptEnvironment&) {
    ClipRef child = args.asClip(0);
    int rate = args.asInt(1, 0);
    if (!child->info().hasAudio()) return child;
    if (rate <= 0) FilterError("SSRC", "the sample rate must be positive");
    return ClipRef(std::make_shared<SSRCClip>(child, rate));
}

}  // namespace

void RegisterSSRC(FunctionRegistrar& r) { r.addFunction("SSRC", "ci[fast]b", CreateSSRC); }

}  // namespace vcore
