// The clip model of the conversion core: clips know their video and audio properties and
// produce frame n, or audio samples [start, start + count), when asked. Nothing is computed
// before it is requested.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace vcore {

// Raised for every failure inside the core (script errors, unreadable files, bad arguments).
// The message is what the user reads on stderr.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class PixelType { None, RGB24, RGB32, YUY2, Y8, YV12, YV16, YV24 };
enum class SampleType { None, Int16, Float };

struct VideoInfo {
    int width = 0;
    int height = 0;
    PixelType pixelType = PixelType::None;
    uint32_t fpsNum = 25;
    uint32_t fpsDen = 1;
    int numFrames = 0;

    int audioRate = 0;  // 0: the clip has no audio
    int channels = 0;
    SampleType sampleType = SampleType::None;
    int64_t numAudioSamples = 0;  // per channel

    bool hasVideo() const { return width > 0 && height > 0 && pixelType != PixelType::None; }
    bool hasAudio() const { return audioRate > 0 && channels > 0 && sampleType != SampleType::None; }
    int bytesPerChannelSample() const { return sampleType == SampleType::Float ? 4 : sampleType == SampleType::Int16 ? 2 : 0; }
    int bytesPerAudioSample() const { return bytesPerChannelSample() * channels; }
    bool isRGB() const { return pixelType == PixelType::RGB24 || pixelType == PixelType::RGB32; }
    bool isPlanar() const {
        return pixelType == PixelType::YV12 || pixelType == PixelType::YV16 || pixelType == PixelType::YV24 ||
               pixelType == PixelType::Y8;
    }
    double fps() const { return fpsDen ? double(fpsNum) / fpsDen : 0.0; }
};

// One picture. Planes are stored top row first (RGB included: the bottom-up order of BMP files
// is a matter of the readers and writers of such files). Packed formats have one plane:
// RGB24 is B,G,R; RGB32 is B,G,R,A; YUY2 is Y0,U,Y1,V. Planar YUV has Y, U, V (Y8: Y only).
// The largest frame side the core makes. Far above any output or picture a show needs, and it
// keeps every row and plane size well inside an int.
constexpr int kMaxFrameSide = 16384;
// Throws vcore::Error, the message starting with `who`, unless width x height is a frame the
// core can make.
void CheckFrameSize(int width, int height, const std::string& who);

class Frame {
public:
    Frame(int width, int height, PixelType type);
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    PixelType pixelType() const { return type_; }

    int planeCount() const { return planeCount_; }
    uint8_t* data(int plane) { return planes_[plane]; }
    const uint8_t* data(int plane) const { return planes_[plane]; }
    int pitch(int plane) const { return pitch_[plane]; }          // bytes from one row to the next
    int rowSize(int plane) const { return rowSize_[plane]; }      // bytes of picture in one row
    int planeHeight(int plane) const { return planeHeight_[plane]; }

private:
    int width_, height_;
    PixelType type_;
    int planeCount_ = 0;
    uint8_t* planes_[3] = {nullptr, nullptr, nullptr};
    int pitch_[3] = {0, 0, 0};
    int rowSize_[3] = {0, 0, 0};
    int planeHeight_[3] = {0, 0, 0};
    std::unique_ptr<uint8_t[], void (*)(uint8_t*)> storage_;
};

// Frames are immutable once a clip has produced them, so they can be shared and cached.
using FrameRef = std::shared_ptr<const Frame>;

class Clip {
public:
    virtual ~Clip() = default;
    virtual const VideoInfo& info() const = 0;
    // 0 <= n < info().numFrames; callers clamp. Throws vcore::Error on failure.
    virtual FrameRef getFrame(int n) = 0;
    // Interleaved samples of info().sampleType; samples outside [0, numAudioSamples) are silence.
    virtual void getAudio(void* buffer, int64_t start, int64_t count) = 0;
};

using ClipRef = std::shared_ptr<Clip>;

}  // namespace vcore
