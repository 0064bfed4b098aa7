// TransMove(clip under, clip over, int frames, string side, bool entering): the picture of
// `over` slides across `under`. Entering, it comes in from `side` (a side or corner of the
// frame) and ends covering `under`; leaving, it starts covering `under` and goes out toward
// `side`. The transition scripts build every In<Side> and Out<Side> transition from this.
#pragma once

#include <string>

#include "core/plugins/TransitionClip.h"

namespace vcore::plugins {

// Unit direction of a side name ("East", "NE", "w", ...; case-insensitive). Throws on others.
struct SideDirection {
    int dx;  // +1 toward the right edge
    int dy;  // +1 toward the bottom edge
};
SideDirection SideByName(const std::string& side);

class MoveTransition : public TransitionClip {
public:
    MoveTransition(ClipRef under, ClipRef over, int frames, const std::string& side, bool entering);

protected:
    FrameRef compose(const Frame& under, const Frame& over, double progress) override;

private:
    SideDirection direction_;
    bool entering_;
};

}  // namespace vcore::plugins
