#include "core/plugins/MoveTransition.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "core/plugins/FramePlanes.h"

namespace vcore::plugins {

namespace {
struct SideName {
    const char* name;
    SideDirection direction;
};

constexpr SideName kSides[] = {
    {"East", {1, 0}},   {"E", {1, 0}},   {"West", {-1, 0}}, {"W", {-1, 0}},  {"North", {0, -1}},
    {"N", {0, -1}},     {"South", {0, 1}}, {"S", {0, 1}},   {"NE", {1, -1}}, {"NW", {-1, -1}},
    {"SE", {1, 1}},     {"SW", {-1, 1}},
};

// Distance covered at `fraction` of the way, snapped down to whole chroma steps; never zero
// inside the transition, so that no transition frame equals a still.
int Offset(int direction, int extent, double fraction, int step) {
    const int pixels = std::max(int(std::lround(extent * fraction)) / step * step, step);
    return direction * pixels;
}
}  // namespace

SideDirection SideByName(const std::string& side) {
    for (const SideName& s : kSides)
        if (strcasecmp(s.name, side.c_str()) == 0) return s.direction;
    throw Error("TransMove: unknown side \"" + side + "\"");
}

MoveTransition::MoveTransition(ClipRef under, ClipRef over, int frames, const std::string& side, bool entering)
    : TransitionClip(std::move(under), std::move(over), frames, "TransMove"), direction_(SideByName(side)),
      entering_(entering) {}

FrameRef MoveTransition::compose(const Frame& under, const Frame& over, double progress) {
    // Entering pictures still have (1 - progress) of the way to go; leaving ones have gone progress.
    const double away = entering_ ? 1.0 - progress : progress;
    const PixelType type = under.pixelType();
    auto frame = CopyFrame(under);
    PasteFrame(*frame, over, Offset(direction_.dx, under.width(), away, StepX(type)),
               Offset(direction_.dy, under.height(), away, StepY(type)));
    return frame;
}

}  // namespace vcore::plugins
