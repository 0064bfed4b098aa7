// Animate(clip, int start_frame, int end_frame, string filtername, start_args..., end_args...):
// frame n comes from `filtername` called with the clip and arguments that move in a straight
// line from start_args (frames up to start_frame) to end_args (frames from end_frame on). Ints
// are rounded to the nearest, floats follow exactly; arguments of other types must be of the
// same type at both ends and the start ones are used. Size and format must not change along
// the way; the sound is that of the start arguments' clip.
//
// Every call is made while the script is evaluated, one per distinct set of arguments: frames
// are produced later on the encoder's threads, where the script environment must not be used.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

enum Arg { kClip, kStart, kEnd, kFilter, kArgs };

class AnimateClip : public FilterClip {
public:
    // stages[i] makes frames from firstFrame[i] up to the next stage's first frame.
    AnimateClip(std::vector<ClipRef> stages, std::vector<int> firstFrame)
        : stages_(std::move(stages)), firstFrame_(std::move(firstFrame)) {
        vi_ = stages_.front()->info();
    }

    FrameRef getFrame(int n) override {
        const size_t stage = size_t(std::upper_bound(firstFrame_.begin(), firstFrame_.end(), n) - firstFrame_.begin());
        const ClipRef& clip = stages_[stage == 0 ? 0 : stage - 1];
        return clip->getFrame(std::clamp(n, 0, std::max(clip->info().numFrames - 1, 0)));
    }
    void getAudio(void* buffer, int64_t start, int64_t count) override {
        ReadAudioLimited(*stages_.front(), buffer, start, count, stages_.front()->info().numAudioSamples);
    }

private:
    std::vector<ClipRef> stages_;
    std::vector<int> firstFrame_;
};

bool SameKind(const Value& a, const Value& b) {
    return a.index() == b.index() || (IsNumber(a) && IsNumber(b));
}

// The arguments at frame n.
std::vector<Value> ArgumentsAt(const ClipRef& clip, const std::vector<Value>& from, const std::vector<Value>& to,
                               int start, int end, int n) {
    const double t = n <= start ? 0.0 : n >= end ? 1.0 : double(n - start) / double(end - start);
    std::vector<Value> args{clip};
    for (size_t i = 0; i < from.size(); ++i) {
        if (IsInt(from[i]) && IsInt(to[i])) {
            const int a = std::get<int>(from[i]), b = std::get<int>(to[i]);
            args.emplace_back(int(std::lround(a + (double(b) - a) * t)));
        } else if (IsNumber(from[i])) {
            const float a = NumberAsFloat(from[i]), b = NumberAsFloat(to[i]);
            args.emplace_back(float(a + (double(b) - a) * t));
        } else {
            args.push_back(from[i]);
        }
    }
    return args;
}

Value CreateAnimate(const Arguments& args, ScriptEnvironment& env) {
    ClipRef clip = args.asClip(kClip);
    const int start = args.asInt(kStart, 0), end = args.asInt(kEnd, 0);
    const std::string filter = args.asString(kFilter, "");
    const std::vector<Value>& rest = args.list(kArgs);
    if (rest.size() % 2) FilterError("Animate", "the start and end arguments must be as many");
    if (end < start) FilterError("Animate", "the end frame comes before the start frame");
    const std::vector<Value> from(rest.begin(), rest.begin() + rest.size() / 2);
    const std::vector<Value> to(rest.begin() + rest.size() / 2, rest.end());
    for (size_t i = 0; i < from.size(); ++i)
        if (!SameKind(from[i], to[i]))
            FilterError("Animate", "start and end argument " + std::to_string(i + 1) + " are of different types");

    // Only frames the clip has need a call, and frames with the same arguments share one.
    std::vector<ClipRef> stages;
    std::vector<int> firstFrame;
    std::vector<Value> previous;
    const int last = std::max(clip->info().numFrames - 1, 0);
    const int firstMoving = std::clamp(start, 0, last), lastMoving = std::clamp(end, 0, last);
    for (int n = firstMoving; n <= lastMoving; ++n) {
        std::vector<Value> now = ArgumentsAt(clip, from, to, start, end, n);
        if (!stages.empty() && now == previous) continue;
        const Value made = env.invoke(filter, now);
        if (!IsClip(made)) FilterError("Animate", "\"" + filter + "\" did not give a clip");
        ClipRef stage = std::get<ClipRef>(made);
        if (!stages.empty()) {
            const VideoInfo &a = stages.front()->info(), &b = stage->info();
            if (a.width != b.width || a.height != b.height || a.pixelType != b.pixelType)
                FilterError("Animate", "\"" + filter + "\" gives clips of different sizes or formats along the way");
        }
        stages.push_back(std::move(stage));
        firstFrame.push_back(n == firstMoving ? 0 : n);
        previous = std::move(now);
    }
    return ClipRef(std::make_shared<AnimateClip>(std::move(stages), std::move(firstFrame)));
}

}  // namespace

void RegisterAnimate(FunctionRegistrar& r) { r.addFunction("Animate", "ciis.*", CreateAnimate); }

}  // namespace vcore
