/*
 * Allocates a frame's pixel memory: the constructor checks the size, sets each plane's row width
 * in bytes and height from the pixel type, rounds each row up to a 64-byte pitch, and places all
 * planes one after another in one aligned block released with std::free. CheckFrameSize is the
 * shared size check that names its caller in the message.
 */
#include "core/avs/Clip.h"

#include <cstdlib>
#include <cstring>

namespace vcore {

namespace {
constexpr int kAlign = 64;  // rows aligned for SIMD code in swscale and the filters

// Rounds up to a multiple of 64, e.g. 100 becomes 128 and 64 stays 64.
size_t alignUp(size_t v) { return (v + kAlign - 1) / kAlign * kAlign; }

// Memory from std::aligned_alloc is released with std::free, so storage_ takes this as its
// deleter.
void freeAligned(uint8_t* p) { std::free(p); }
}  // namespace

void CheckFrameSize(int width, int height, const std::string& who) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0) throw Error(who + ": invalid frame size " + size);
    if (width > kMaxFrameSide || height > kMaxFrameSide)
        throw Error(who + ": a frame of " + size + " pixels is larger than the core can make (at most " +
                    std::to_string(kMaxFrameSide) + " x " + std::to_string(kMaxFrameSide) + ")");
}

Frame::Frame(int width, int height, PixelType type)
    : width_(width), height_(height), type_(type), storage_(nullptr, freeAligned) {
    CheckFrameSize(width, height, "Frame");
    // Within the size limit every row and plane size below fits an int.
    switch (type) {
    case PixelType::RGB24: planeCount_ = 1; rowSize_[0] = width * 3; planeHeight_[0] = height; break;
    case PixelType::RGB32: planeCount_ = 1; rowSize_[0] = width * 4; planeHeight_[0] = height; break;
    case PixelType::YUY2: planeCount_ = 1; rowSize_[0] = width * 2; planeHeight_[0] = height; break;
    case PixelType::Y8: planeCount_ = 1; rowSize_[0] = width; planeHeight_[0] = height; break;
    case PixelType::YV12:
    case PixelType::YV16:
    case PixelType::YV24: {
        planeCount_ = 3;
        // Chroma planes: YV24 keeps full width, YV12 and YV16 halve it rounding up (width 5 gives
        // 3), and only YV12 also halves the height.
        int cw = type == PixelType::YV24 ? width : (width + 1) / 2;
        int ch = type == PixelType::YV12 ? (height + 1) / 2 : height;
        rowSize_[0] = width; planeHeight_[0] = height;
        rowSize_[1] = rowSize_[2] = cw;
        planeHeight_[1] = planeHeight_[2] = ch;
        break;
    }
    case PixelType::None: throw Error("Frame: no pixel type");
    }
    // Example: YV12 at 100 x 50 gives pitches 128, 64, 64 and plane heights 50, 25, 25, so offsets
    // 0, 6400, 8000 and a total of 9600 bytes.
    size_t total = 0;
    size_t offsets[3] = {0, 0, 0};
    for (int p = 0; p < planeCount_; ++p) {
        const size_t pitch = alignUp(size_t(rowSize_[p]));
        pitch_[p] = int(pitch);
        offsets[p] = total;
        total += pitch * size_t(planeHeight_[p]);
    }
    // The size is rounded to a multiple of the alignment, as aligned_alloc requires; a zero size
    // would be replaced by one alignment unit.
    size_t bytes = (total + kAlign - 1) / kAlign * kAlign;
    void* mem = std::aligned_alloc(kAlign, bytes ? bytes : kAlign);
    if (!mem) throw Error("Frame: out of memory");
    storage_.reset(static_cast<uint8_t*>(mem));
    for (int p = 0; p < planeCount_; ++p) planes_[p] = storage_.get() + offsets[p];
}

}  // namespace vcore
