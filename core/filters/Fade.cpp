// FadeIn, FadeOut and FadeIO, each in three lengths: a dissolve from or to a blank clip of one
// colour over num_frames frames. The plain forms add one frame of the colour (so the clip
// really starts or ends on it), the "0" forms add none and the "2" forms two.
#include <string>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Dissolve.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

enum Arg { kClip, kFrames, kColor };

ClipRef ColourClip(ScriptEnvironment& env, const ClipRef& like, int frames, int color) {
    const Value blank = env.invoke("BlankClip", {like}, {{"length", frames}, {"color", color}});
    return std::get<ClipRef>(blank);
}

ClipRef FadeIn(ScriptEnvironment& env, const ClipRef& clip, int frames, int extra, int color) {
    return DissolveClips(ColourClip(env, clip, frames + extra, color), clip, frames);
}

ClipRef FadeOut(ScriptEnvironment& env, const ClipRef& clip, int frames, int extra, int color) {
    return DissolveClips(clip, ColourClip(env, clip, frames + extra, color), frames);
}

void RegisterFadeFamily(FunctionRegistrar& r, const std::string& suffix, int extra) {
    auto checked = [](const std::string& name, const Arguments& args) {
        const int frames = args.asInt(kFrames, 0);
        if (frames < 0) FilterError(name, "the number of frames must not be negative");
        return frames;
    };
    const std::string in = "FadeIn" + suffix, out = "FadeOut" + suffix, both = "FadeIO" + suffix;
    r.addFunction(in, "ci[color]i", [=](const Arguments& args, ScriptEnvironment& env) {
        return Value(FadeIn(env, args.asClip(kClip), checked(in, args), extra, args.asInt(kColor, 0)));
    });
    r.addFunction(out, "ci[color]i", [=](const Arguments& args, ScriptEnvironment& env) {
        return Value(FadeOut(env, args.asClip(kClip), checked(out, args), extra, args.asInt(kColor, 0)));
    });
    r.addFunction(both, "ci[color]i", [=](const Arguments& args, ScriptEnvironment& env) {
        const int frames = checked(both, args), color = args.asInt(kColor, 0);
        return Value(FadeOut(env, FadeIn(env, args.asClip(kClip), frames, extra, color), frames, extra, color));
    });
}

}  // namespace

void RegisterFade(FunctionRegistrar& r) {
    RegisterFadeFamily(r, "", 1);
    RegisterFadeFamily(r, "0", 0);
    RegisterFadeFamily(r, "2", 2);
}

}  // namespace vcore
