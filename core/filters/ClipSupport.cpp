/*
 * Gathers the helpers the filters share: FilterClip's default silent audio, frame-to-sample
 * arithmetic, frame rate ratios, and a pixel type name table read in both directions. It also
 * makes blank and copied frames, bounds audio reads to a range, wraps 16-bit audio as float,
 * throws filter errors and formats numbered file names through a checked printf. No function here
 * keeps state between calls, and the only table, kPixelTypes, is constant. Every failing check
 * ends in FilterError, so it throws an Error rather than returning.
 */
#include "core/filters/ClipSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "core/avs/FunctionRegistry.h"

namespace vcore {

// Writes zeros for count samples in vi_'s format; the start is irrelevant.
void FilterClip::getAudio(void* buffer, int64_t, int64_t count) { FillSilence(buffer, vi_, count); }

int64_t AudioSamplesFromFrames(const VideoInfo& vi, int64_t frames) {
    // No frame rate or no audio gives zero samples, and this also avoids dividing by zero.
    if (vi.fpsNum == 0 || vi.audioRate <= 0) return 0;
    // The 128-bit product keeps frames * rate * den from overflowing 64 bits. Frame 10 at 44100 Hz
    // and 24/1 gives 441000 / 24 = 18375.
    __int128 product = __int128(frames) * vi.audioRate * vi.fpsDen;
    __int128 q = product / vi.fpsNum;
    // Division truncates toward zero. Frame -1 at 44100 Hz and 24/1 gives -1837.5, which truncates
    // to -1837 and is then moved down to -1838.
    if (product % vi.fpsNum != 0 && product < 0) --q;  // floor for negative frame numbers
    return int64_t(q);
}

void ReduceRatio(uint32_t& num, uint32_t& den) {
    uint32_t g = std::gcd(num, den);
    // gcd(0, 0) is 0 and a gcd of 1 changes nothing, so both are skipped.
    if (g > 1) {
        num /= g;
        den /= g;
    }
}

void FpsFromFloat(double fps, uint32_t& num, uint32_t& den) {
    // !(fps > 0) also rejects NaN, and the upper bound keeps the doubled numerator within uint32.
    if (!(fps > 0) || fps > 1e7) FilterError("FPS", "the frame rate must be positive");
    double n = fps;
    double d = 1;
    const double limit = double(1 << 24);
    // Doubling is exact in binary floating point, so only the final llround loses precision. For
    // 29.97 the loop stops at d = 2^20 with n = 31425822.72, which rounds to 31425823; that is
    // odd, so 31425823/1048576 stays unreduced.
    while (n < limit && d < limit) {
        n *= 2;
        d *= 2;
    }
    num = uint32_t(std::llround(n));
    den = uint32_t(d);
    ReduceRatio(num, den);
}

namespace {
struct PixelTypeRow {
    const char* name;
    PixelType type;
};
const PixelTypeRow kPixelTypes[] = {
    {"RGB32", PixelType::RGB32}, {"RGB24", PixelType::RGB24}, {"YUY2", PixelType::YUY2}, {"Y8", PixelType::Y8},
    {"YV12", PixelType::YV12},   {"YV16", PixelType::YV16},   {"YV24", PixelType::YV24},
};
}  // namespace

PixelType PixelTypeFromName(const std::string& name) {
    // Both sides are lowercased, so "yv12" and "YV12" match the same row.
    std::string lower = ToLower(name);
    for (const auto& row : kPixelTypes)
        if (ToLower(row.name) == lower) return row.type;
    return PixelType::None;
}

const char* PixelTypeName(PixelType type) {
    for (const auto& row : kPixelTypes)
        if (row.type == type) return row.name;
    // Types missing from the table, None included, are named "none".
    return "none";
}

std::shared_ptr<Frame> NewBlackFrame(int width, int height, PixelType type) {
    auto frame = std::make_shared<Frame>(width, height, type);
    for (int p = 0; p < frame->planeCount(); ++p) {
        int fill = 0;
        // Luma planes of the YV formats and of Y8 start at 16 and the other planes of three-plane
        // frames at 128; every other plane, RGB included, stays 0.
        if (type == PixelType::Y8 || ((type == PixelType::YV12 || type == PixelType::YV16 || type == PixelType::YV24) && p == 0)) fill = 16;
        else if (frame->planeCount() == 3) fill = 128;
        for (int y = 0; y < frame->planeHeight(p); ++y) std::memset(frame->data(p) + size_t(y) * frame->pitch(p), fill, frame->rowSize(p));
    }
    // YUY2 interleaves luma and chroma in plane 0, so its zeroed rows are rewritten as pairs of 16
    // and 128 across the row's bytes.
    if (type == PixelType::YUY2) {
        for (int y = 0; y < height; ++y) {
            uint8_t* row = frame->data(0) + size_t(y) * frame->pitch(0);
            for (int x = 0; x < frame->rowSize(0); x += 2) {
                row[x] = 16;
                row[x + 1] = 128;
            }
        }
    }
    return frame;
}

std::shared_ptr<Frame> CopyFrame(const Frame& source) {
    auto frame = std::make_shared<Frame>(source.width(), source.height(), source.pixelType());
    // Each row goes through each frame's own pitch, and only rowSize bytes are copied so padding
    // is skipped.
    for (int p = 0; p < source.planeCount(); ++p)
        for (int y = 0; y < source.planeHeight(p); ++y)
            std::memcpy(frame->data(p) + size_t(y) * frame->pitch(p), source.data(p) + size_t(y) * source.pitch(p), source.rowSize(p));
    return frame;
}

void FillSilence(void* buffer, const VideoInfo& vi, int64_t count) {
    // Nothing is written for a count of zero or less, or for a clip without audio.
    if (count > 0 && vi.bytesPerAudioSample() > 0) std::memset(buffer, 0, size_t(count) * vi.bytesPerAudioSample());
}

void ReadAudioLimited(Clip& source, void* buffer, int64_t start, int64_t count, int64_t limit) {
    const VideoInfo& vi = source.info();
    int bps = vi.bytesPerAudioSample();
    if (count <= 0 || bps == 0) return;
    // Start -10, count 30 and limit 15 give from 0 and to 15: ten zeroed samples, fifteen read
    // from the source and five more zeroed.
    limit = std::min(limit, vi.numAudioSamples);
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t from = std::max<int64_t>(start, 0);
    int64_t to = std::min(start + count, limit);
    // The whole request lies outside the range, so the source is not called at all.
    if (to <= from) {
        std::memset(out, 0, size_t(count) * bps);
        return;
    }
    std::memset(out, 0, size_t(from - start) * bps);
    source.getAudio(out + (from - start) * bps, from, to - from);
    std::memset(out + (to - start) * bps, 0, size_t(start + count - to) * bps);
}

namespace {
// Presents the child's audio as float: it reads the child as 16-bit samples into a temporary
// buffer and scales each by 1/32768, so -32768 becomes -1.0.
class FloatAudio : public FilterClip {
public:
    explicit FloatAudio(ClipRef child) : child_(std::move(child)) {
        vi_ = child_->info();
        vi_.sampleType = SampleType::Float;
    }
    FrameRef getFrame(int n) override { return child_->getFrame(n); }
    void getAudio(void* buffer, int64_t start, int64_t count) override {
        const int channels = vi_.channels;
        std::vector<int16_t> pcm(size_t(count) * channels);
        child_->getAudio(pcm.data(), start, count);
        auto* out = static_cast<float*>(buffer);
        for (size_t i = 0; i < pcm.size(); ++i) out[i] = pcm[i] / 32768.0f;
    }

private:
    ClipRef child_;
};
}  // namespace

ClipRef AudioAsFloat(const ClipRef& clip) {
    const VideoInfo& vi = clip->info();
    // Clips without audio, or already in float, come back unchanged with no wrapper.
    if (!vi.hasAudio() || vi.sampleType == SampleType::Float) return clip;
    return std::make_shared<FloatAudio>(clip);
}

void FilterError(const std::string& filter, const std::string& message) { throw Error(filter + ": " + message); }

}  // namespace vcore

namespace vcore {

// "shot%03d" with 5 gives "shot005"; a pattern with no conversion is returned as it stands.
std::string FormatNumberedName(const std::string& filter, const std::string& pattern, int n) {
    std::string out;
    int conversions = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        // begin marks the '%', so the whole conversion can be cut out and handed to snprintf.
        size_t begin = i++;
        if (i < pattern.size() && pattern[i] == '%') {
            out += '%';
            continue;
        }
        // Flags are skipped, then width digits. A precision or length modifier leaves a character
        // outside "diuxX" and is refused.
        i += std::strspn(pattern.c_str() + i, "-+ #0");
        i += std::strspn(pattern.c_str() + i, "0123456789");
        // A '%' at the end of the pattern and any second conversion are refused as well.
        if (i >= pattern.size() || !std::strchr("diuxX", pattern[i]) || ++conversions > 1)
            FilterError(filter, "the file name \"" + pattern + "\" may hold one integer conversion such as %06d");
        std::string conversion = pattern.substr(begin, i - begin + 1);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, conversion.c_str(), n);
        out += buffer;
    }
    return out;
}

}  // namespace vcore
