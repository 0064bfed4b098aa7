// ZoomCenter(clip under, clip over, int frames, float start_scale=0, float end_scale=1): the
// picture of `over`, scaled about the frame's centre from start_scale to end_scale of its size,
// drawn on `under`. InCenter grows the incoming picture from 0 to 1; OutCenter shrinks the
// outgoing one from 1 to 0.
#pragma once

#include "core/plugins/TransitionClip.h"

namespace vcore::plugins {

class ZoomTransition : public TransitionClip {
public:
    ZoomTransition(ClipRef under, ClipRef over, int frames, double startScale, double endScale);

protected:
    FrameRef compose(const Frame& under, const Frame& over, double progress) override;

private:
    double startScale_, endScale_;
};

// `source` resized to width x height with bilinear filtering (sizes in whole chroma steps).
std::shared_ptr<Frame> ScaleFrame(const Frame& source, int width, int height);

}  // namespace vcore::plugins
