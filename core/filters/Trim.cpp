// Trim: a range of frames and the audio that belongs to them.
#include <algorithm>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

// Output frame n is source frame n + first_, and output audio position s is source position s +
// audioOffset_; the constructor works out both lengths once from the clamped range.
class TrimClip : public FilterClip {
public:
    TrimClip(ClipRef child, int first, int last, bool padAudio) : child_(std::move(child)), first_(first) {
        vi_ = child_->info();
        // The range is inclusive: first 10 and last 19 give 10 frames.
        vi_.numFrames = last - first + 1;
        if (vi_.hasAudio()) {
            audioOffset_ = AudioSamplesFromFrames(vi_, first);
            // The audio length runs from the start of frame first to the start of frame last + 1,
            // so the cut lands on frame boundaries.
            vi_.numAudioSamples = AudioSamplesFromFrames(vi_, int64_t(last) + 1) - audioOffset_;
            // Without padding, the length is cut to what the source still has past the offset. It
            // is never negative and never longer than the trimmed range.
            if (!padAudio) vi_.numAudioSamples = std::clamp<int64_t>(child_->info().numAudioSamples - audioOffset_, 0, vi_.numAudioSamples);
        }
    }
    FrameRef getFrame(int n) override { return child_->getFrame(n + first_); }
    // Samples past the source's end are silence.
    void getAudio(void* buffer, int64_t start, int64_t count) override {
        ReadAudioLimited(*child_, buffer, start + audioOffset_, count, child_->info().numAudioSamples);
    }

private:
    ClipRef child_;
    int first_;
    int64_t audioOffset_ = 0;
};

Value CreateTrim(const Arguments& args, ScriptEnvironment&) {
    ClipRef child = args.asClip(0);
    int frames = child->info().numFrames;
    if (frames <= 0) return child;  // nothing to cut from a clip without frames
    int first = std::clamp(args.asInt(1, 0), 0, frames - 1);
    int64_t last = args.asInt(2, 0);
    // A last of 0 means up to the final frame. A negative last is a count instead: first 10 and
    // last -5 give 10 + 5 - 1 = 14, so frames 10 to 14.
    if (last == 0) last = frames - 1;
    else if (last < 0) last = int64_t(first) - last - 1;
    // Clamping keeps last at or after first and inside the clip, so a trimmed clip always has at
    // least one frame.
    last = std::clamp<int64_t>(last, first, frames - 1);
    // Audio padding is on unless the fourth argument turns it off.
    return ClipRef(std::make_shared<TrimClip>(child, first, int(last), args.asBool(3, true)));
}

}  // namespace

void RegisterTrim(FunctionRegistrar& r) { r.addFunction("Trim", "cii[pad_audio]b", CreateTrim); }

}  // namespace vcore
