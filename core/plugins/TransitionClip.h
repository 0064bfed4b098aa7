// The common frame of every transition: `frames` frames in which the picture of `over` moves
// across the picture of `under`. The progress of frame n runs strictly between 0 and 1, so the
// first frame is almost the starting picture and the last almost the final one, and no frame
// repeats a frame of the still before or after the transition.
#pragma once

#include "core/avs/Clip.h"

namespace vcore::plugins {

class TransitionClip : public Clip {
public:
    TransitionClip(ClipRef under, ClipRef over, int frames, const char* function);

    const VideoInfo& info() const override { return info_; }
    FrameRef getFrame(int n) override;
    // The transition keeps the sound of `under`, cut to its own length.
    void getAudio(void* buffer, int64_t start, int64_t count) override;

    static double Progress(int n, int frames) { return double(n + 1) / double(frames + 1); }

protected:
    virtual FrameRef compose(const Frame& under, const Frame& over, double progress) = 0;

private:
    ClipRef under_, over_;
    VideoInfo info_;
};

}  // namespace vcore::plugins
