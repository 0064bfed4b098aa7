// Small clips for the plugin tests: one flat colour in any format, optionally with silent sound.
#pragma once

#include <cstring>
#include <memory>

#include "core/avs/Clip.h"
#include "core/plugins/FramePlanes.h"

namespace vcore::plugins::testing {

// Plane values: Y, U, V for planar YUV; B, G, R, A for RGB.
struct Flat {
    uint8_t value[4];
};

class FlatClip : public Clip {
public:
    FlatClip(int width, int height, PixelType type, int frames, Flat flat, int audioRate = 0) {
        info_.width = width;
        info_.height = height;
        info_.pixelType = type;
        info_.numFrames = frames;
        if (audioRate) {
            info_.audioRate = audioRate;
            info_.channels = 2;
            info_.sampleType = SampleType::Float;
            info_.numAudioSamples = int64_t(frames) * audioRate * info_.fpsDen / info_.fpsNum;
        }
        auto frame = std::make_shared<Frame>(width, height, type);
        for (int p = 0; p < frame->planeCount(); ++p)
            for (int y = 0; y < frame->planeHeight(p); ++y) {
                uint8_t* row = frame->data(p) + size_t(y) * frame->pitch(p);
                if (frame->planeCount() == 3) {
                    std::memset(row, flat.value[p], frame->rowSize(p));
                } else {
                    const int bpp = LayoutOf(type, 0).bytesPerPixel;
                    for (int x = 0; x < frame->rowSize(p); ++x) row[x] = flat.value[x % bpp];
                }
            }
        frame_ = frame;
    }
    const VideoInfo& info() const override { return info_; }
    FrameRef getFrame(int) override { return frame_; }
    void getAudio(void* buffer, int64_t, int64_t count) override {
        // A constant level rather than silence, so that tests see whose sound passed through.
        float* out = static_cast<float*>(buffer);
        for (int64_t i = 0; i < count * info_.channels; ++i) out[i] = 0.25f;
    }

private:
    VideoInfo info_;
    FrameRef frame_;
};

// A picture with structure, so that moved or scaled copies differ from the original: luma
// stripes whose direction and spacing depend on `seed`, and a flat U chroma that tells which
// picture a part of a frame shows.
class PatternClip : public Clip {
public:
    PatternClip(int width, int height, int frames, int seed, uint8_t u, int audioRate = 0)
        : flat_(width, height, PixelType::YV12, frames, Flat{{0, u, 128, 0}}, audioRate) {
        auto frame = CopyFrame(*flat_.getFrame(0));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                frame->data(0)[size_t(y) * frame->pitch(0) + x] = uint8_t(16 + (x * (seed + 2) + y * (3 * seed + 1)) % 220);
        frame_ = frame;
    }
    const VideoInfo& info() const override { return flat_.info(); }
    FrameRef getFrame(int) override { return frame_; }
    void getAudio(void* buffer, int64_t start, int64_t count) override { flat_.getAudio(buffer, start, count); }

private:
    FlatClip flat_;
    FrameRef frame_;
};

inline uint8_t PixelAt(const Frame& f, int plane, int x, int y) { return f.data(plane)[size_t(y) * f.pitch(plane) + x]; }

}  // namespace vcore::plugins::testing
