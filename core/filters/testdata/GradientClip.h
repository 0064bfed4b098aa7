// A clip whose every sample tells where it sits: plane p, column x (in bytes) and row y hold
// (7x + 13y + 50p + n) & 255 in frame n. Crops and stacks are checked sample by sample with it.
#pragma once

#include <memory>

#include "core/avs/Clip.h"

namespace vcore::testing {

inline uint8_t GradientValue(int plane, int x, int y, int n) { return uint8_t((7 * x + 13 * y + 50 * plane + n) & 255); }

class GradientClip : public Clip {
public:
    GradientClip(int width, int height, PixelType type, int frames) {
        vi_.width = width;
        vi_.height = height;
        vi_.pixelType = type;
        vi_.numFrames = frames;
    }
    const VideoInfo& info() const override { return vi_; }
    FrameRef getFrame(int n) override {
        auto f = std::make_shared<Frame>(vi_.width, vi_.height, vi_.pixelType);
        for (int p = 0; p < f->planeCount(); ++p)
            for (int y = 0; y < f->planeHeight(p); ++y)
                for (int x = 0; x < f->rowSize(p); ++x) f->data(p)[size_t(y) * f->pitch(p) + x] = GradientValue(p, x, y, n);
        return f;
    }
    void getAudio(void*, int64_t, int64_t) override {}

private:
    VideoInfo vi_;
};

inline uint8_t SampleAt(const Frame& f, int plane, int x, int y) { return f.data(plane)[size_t(y) * f.pitch(plane) + x]; }

}  // namespace vcore::testing
