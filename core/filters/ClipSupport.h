// Small pieces every filter needs: a clip base that holds its VideoInfo, the audio/frame
// arithmetic of the script language, blank frames and audio format helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/avs/Clip.h"
#include "core/avs/PluginApi.h"

namespace vcore {

// A filter's clip: its properties are fixed at creation.
class FilterClip : public Clip {
public:
    const VideoInfo& info() const override { return vi_; }
    // Default for video-only filters: silence, for clips whose audio is not theirs to make.
    void getAudio(void* buffer, int64_t start, int64_t count) override;

protected:
    VideoInfo vi_;
};

// ASFF(n) = floor(n * audio_rate * fps_den / fps_num), in 64-bit integers: the first audio
// sample of frame n.
int64_t AudioSamplesFromFrames(const VideoInfo& vi, int64_t frames);

// A frame rate given as a float becomes a ratio: numerator and denominator doubled until one
// reaches 2^24, the numerator rounded, then reduced (24.0 gives 24/1).
void FpsFromFloat(double fps, uint32_t& num, uint32_t& den);
void ReduceRatio(uint32_t& num, uint32_t& den);

// "RGB32", "rgb24", "YV12" ... (case-insensitive); PixelType::None when unknown.
PixelType PixelTypeFromName(const std::string& name);
const char* PixelTypeName(PixelType type);

// A new black frame of the clip's format (RGB black with alpha 0, YUV 16/128/128).
std::shared_ptr<Frame> NewBlackFrame(int width, int height, PixelType type);
std::shared_ptr<Frame> CopyFrame(const Frame& source);

// Zero bytes for `count` samples of the clip's audio format.
void FillSilence(void* buffer, const VideoInfo& vi, int64_t count);
// Reads samples [start, start+count) of the source into the buffer, silence outside
// [0, limit) where limit is at most the source's own length.
void ReadAudioLimited(Clip& source, void* buffer, int64_t start, int64_t count, int64_t limit);

// The clip with its audio as 32-bit float (the clip itself when it already is).
ClipRef AudioAsFloat(const ClipRef& clip);

// Throws "Name: message" errors for the filters.
[[noreturn]] void FilterError(const std::string& filter, const std::string& message);

}  // namespace vcore

namespace vcore {
// printf of a file-name pattern with one int ("velora%06d.ebmp"); only integer conversions and
// "%%" are accepted, so a name cannot make printf read what is not there. Throws on others.
std::string FormatNumberedName(const std::string& filter, const std::string& pattern, int n);
}  // namespace vcore
