// Loop: repeats a range of frames (and its audio) a number of times; 0 times removes it.
#include <algorithm>
#include <cstring>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

// Frame count given to the clip when times is negative.
constexpr int kEndless = 10000000;

class LoopClip : public FilterClip {
public:
    // Example: 100 frames, start 10, end 19, times 3. Then frames_ is 10, the clip has 120 frames
    // and newEnd_ is 39. With times 0, newEnd_ is 9, and frame 10 maps to source frame 20, so the
    // range is skipped.
    LoopClip(ClipRef child, int times, int start, int end) : child_(std::move(child)), start_(start), end_(end) {
        vi_ = child_->info();
        frames_ = end - start + 1;
        if (times < 0) {
            vi_.numFrames = kEndless;
            // Enough repeats to fill kEndless frames from start.
            times = (kEndless - start) / frames_ + 1;
        } else {
            // Computed in 64 bits and clamped to the int range, so a large times cannot overflow
            // the frame count.
            vi_.numFrames = int(std::clamp<int64_t>(int64_t(vi_.numFrames) + int64_t(times - 1) * frames_, 0, INT32_MAX));
        }
        newEnd_ = int64_t(end) + int64_t(times - 1) * frames_;
        if (vi_.hasAudio()) {
            audioStart_ = AudioSamplesFromFrames(vi_, start);
            audioLoop_ = AudioSamplesFromFrames(vi_, int64_t(end) + 1) - audioStart_;
            audioLoopEnd_ = audioStart_ + int64_t(times) * audioLoop_;
            vi_.numAudioSamples = std::max<int64_t>(0, child_->info().numAudioSamples + int64_t(times - 1) * audioLoop_);
            // For an endless loop, the audio length is set from the frame count instead of the
            // repeat arithmetic.
            if (times < 0 || vi_.numFrames == kEndless) vi_.numAudioSamples = AudioSamplesFromFrames(vi_, vi_.numFrames);
        }
    }

    FrameRef getFrame(int n) override {
        if (n < start_) return child_->getFrame(n);
        // Example from above: frame 25 maps to (15 % 10) + 10 = 15. Frames after newEnd_ shift
        // back, so frame 40 maps to 20.
        if (n <= newEnd_) return child_->getFrame((n - start_) % frames_ + start_);
        return child_->getFrame(int(n - newEnd_ + end_));
    }

    void getAudio(void* buffer, int64_t start, int64_t count) override {
        int bps = vi_.bytesPerAudioSample();
        auto* out = static_cast<uint8_t*>(buffer);
        const int64_t sourceLength = child_->info().numAudioSamples;
        // Splits the request into runs: before the loop, one pass of the loop at a time (wrapping
        // by modulo), and after the loop. Each run is read straight into the output.
        while (count > 0) {
            int64_t sourcePos, run;
            if (start < audioStart_) {
                sourcePos = start;
                run = std::min(count, audioStart_ - start);
            } else if (start < audioLoopEnd_ && audioLoop_ > 0) {
                int64_t inLoop = (start - audioStart_) % audioLoop_;
                sourcePos = audioStart_ + inLoop;
                run = std::min({count, audioLoop_ - inLoop, audioLoopEnd_ - start});
            } else {
                // After the loop, positions shift back by the extra repeats. With times 0,
                // audioLoopEnd_ equals audioStart_, so this jumps over the removed samples.
                sourcePos = start - (audioLoopEnd_ - audioStart_) + audioLoop_;
                run = count;
            }
            ReadAudioLimited(*child_, out, sourcePos, run, sourceLength);
            out += run * bps;
            start += run;
            count -= run;
        }
    }

private:
    ClipRef child_;
    int start_, end_, frames_;
    int64_t newEnd_;
    int64_t audioStart_ = 0, audioLoop_ = 0, audioLoopEnd_ = 0;
};

Value CreateLoop(const Arguments& args, ScriptEnvironment&) {
    ClipRef child = args.asClip(0);
    int frames = child->info().numFrames;
    int times = args.asInt(1, -1);
    // A clip with no frames, or a single repeat, is returned unchanged.
    if (frames <= 0 || times == 1) return child;
    int start = std::clamp(args.asInt(2, 0), 0, frames - 1);
    // The default end clamps to the last frame, so the loop runs from start to the end of the
    // clip. An end below start becomes start.
    int end = std::clamp(args.asInt(3, kEndless), start, frames - 1);
    return ClipRef(std::make_shared<LoopClip>(child, times, start, end));
}

}  // namespace

void RegisterLoop(FunctionRegistrar& r) { r.addFunction("Loop", "c[times]i[start]i[end]i", CreateLoop); }

}  // namespace vcore
