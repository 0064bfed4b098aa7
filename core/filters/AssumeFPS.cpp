// AssumeFPS: the same frames and samples declared at another frame rate; with sync_audio the
// audio rate changes with it so that sound and picture stay in step.
#include <cmath>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

// Frames and samples pass through unchanged; only the declared rates differ.
class AssumeFPSClip : public FilterClip {
public:
    AssumeFPSClip(ClipRef child, uint32_t num, uint32_t den, bool syncAudio) : child_(std::move(child)) {
        vi_ = child_->info();
        // The ratio is reduced, so 50/2 is stored as 25/1.
        ReduceRatio(num, den);
        if (syncAudio && vi_.hasAudio()) {
            // The factor is new fps over old fps, read before vi_ takes the new rate. 48000 Hz at
            // 30000/1001 moved to 25/1 gives 48000*25025/30000 = 40040. The sample count is kept.
            double factor = double(vi_.fpsDen) * num / (double(vi_.fpsNum) * den);
            vi_.audioRate = int(std::llround(vi_.audioRate * factor));
        }
        vi_.fpsNum = num;
        vi_.fpsDen = den;
    }
    FrameRef getFrame(int n) override { return child_->getFrame(n); }
    void getAudio(void* buffer, int64_t start, int64_t count) override { child_->getAudio(buffer, start, count); }

private:
    ClipRef child_;
};

// All four forms meet here. syncArg is the position of sync_audio, which is 3 only in the two-int
// form.
Value Make(const Arguments& args, uint32_t num, uint32_t den, size_t syncArg) {
    if (num == 0 || den == 0) FilterError("AssumeFPS", "the frame rate must be positive");
    return ClipRef(std::make_shared<AssumeFPSClip>(args.asClip(0), num, den, args.asBool(syncArg, false)));
}

struct Preset {
    const char* name;
    uint32_t num, den;
};
// Names are compared in lower case. pal_film and pal_video are both 25/1.
const Preset kPresets[] = {
    {"ntsc_film", 24000, 1001}, {"ntsc_video", 30000, 1001}, {"ntsc_double", 60000, 1001}, {"ntsc_quad", 120000, 1001},
    {"film", 24, 1},            {"pal_film", 25, 1},         {"pal_video", 25, 1},         {"pal_double", 50, 1},
    {"pal_quad", 100, 1},
};

}  // namespace

void RegisterAssumeFPS(FunctionRegistrar& r) {
    // Later registrations are tried first: the int form before the float form.
    r.addFunction("AssumeFPS", "cf[sync_audio]b", [](const Arguments& a, ScriptEnvironment&) {
        uint32_t num, den;
        // A float rate becomes a ratio; 12.5 ends up as 25/2.
        FpsFromFloat(a.asFloat(1, 25), num, den);
        return Make(a, num, den, 2);
    });
    r.addFunction("AssumeFPS", "cc[sync_audio]b", [](const Arguments& a, ScriptEnvironment&) {
        const VideoInfo& other = a.asClip(1)->info();
        return Make(a, other.fpsNum, other.fpsDen, 2);
    });
    r.addFunction("AssumeFPS", "cs[sync_audio]b", [](const Arguments& a, ScriptEnvironment&) {
        std::string name = ToLower(a.asString(1, ""));
        for (const Preset& p : kPresets)
            if (name == p.name) return Make(a, p.num, p.den, 2);
        // The message quotes the preset as written, before lower-casing.
        FilterError("AssumeFPS", "invalid preset \"" + a.asString(1, "") + "\"");
    });
    r.addFunction("AssumeFPS", "ci[]i[sync_audio]b", [](const Arguments& a, ScriptEnvironment&) {
        int num = a.asInt(1, 25), den = a.asInt(2, 1);
        // The ints are checked before the cast, because a negative value would wrap to a large
        // uint32_t.
        if (num <= 0 || den <= 0) FilterError("AssumeFPS", "the frame rate must be positive");
        return Make(a, uint32_t(num), uint32_t(den), 3);
    });
}

}  // namespace vcore
