// Clips for the filter tests whose frames and samples tell where they came from.
#pragma once

#include <cstring>
#include <memory>

#include "core/avs/Clip.h"
#include "core/avs/ScriptEnvironment.h"

namespace vcore::testing {

// RGB32 4x2 frames whose blue byte is n % 256 and green byte n / 256; 25 fps; mono 16-bit
// audio at 1000 Hz (40 samples a frame) whose sample s holds s % 30000 + 1, or a constant.
class NumberedClip : public Clip {
public:
    explicit NumberedClip(int frames, int constantSample = 0) : constant_(constantSample) {
        vi_.width = 4;
        vi_.height = 2;
        vi_.pixelType = PixelType::RGB32;
        vi_.fpsNum = 25;
        vi_.fpsDen = 1;
        vi_.numFrames = frames;
        vi_.audioRate = 1000;
        vi_.channels = 1;
        vi_.sampleType = SampleType::Int16;
        vi_.numAudioSamples = int64_t(frames) * 40;
    }
    const VideoInfo& info() const override { return vi_; }
    FrameRef getFrame(int n) override {
        auto f = std::make_shared<Frame>(vi_.width, vi_.height, vi_.pixelType);
        for (int y = 0; y < vi_.height; ++y)
            for (int x = 0; x < vi_.width; ++x) {
                uint8_t* p = f->data(0) + y * f->pitch(0) + 4 * x;
                p[0] = uint8_t(n % 256);
                p[1] = uint8_t(n / 256);
                p[2] = 0;
                p[3] = 255;
            }
        return f;
    }
    void getAudio(void* buffer, int64_t start, int64_t count) override {
        auto* out = static_cast<int16_t*>(buffer);
        for (int64_t i = 0; i < count; ++i) {
            int64_t s = start + i;
            out[i] = s < 0 || s >= vi_.numAudioSamples ? 0 : int16_t(constant_ ? constant_ : s % 30000 + 1);
        }
    }
    static int SourceFrameOf(const Frame& f) { return f.data(0)[0] + 256 * f.data(0)[1]; }
    static int16_t SampleAt(int64_t s) { return int16_t(s % 30000 + 1); }

private:
    VideoInfo vi_;
    int constant_;
};

inline ClipRef Evaluate(ScriptEnvironment& env, const std::string& script) {
    Value v = env.evaluateText(script, "test.avs");
    if (!IsClip(v)) throw Error("the test script gave no clip");
    return std::get<ClipRef>(v);
}

}  // namespace vcore::testing
