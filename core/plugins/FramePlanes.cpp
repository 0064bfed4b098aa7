/*
 * Helpers that let plugin filters copy and overlay frames plane by plane. LayoutOf gives each
 * plane's bytes per pixel and subsampling shifts. PasteFrame uses them to turn picture coordinates
 * into plane coordinates and byte offsets, and StepX and StepY give the position steps those
 * shifts require. PasteFrame checks only the pixel type, so RequireSameFormat is the size and
 * format check made before drawing one clip's frames on another's.
 */
#include "core/plugins/FramePlanes.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vcore::plugins {

PlaneLayout LayoutOf(PixelType type, int plane) {
    switch (type) {
    case PixelType::RGB24: return {3, 0, 0};
    case PixelType::RGB32: return {4, 0, 0};
    case PixelType::YUY2: return {2, 0, 0};
    case PixelType::Y8: return {1, 0, 0};
    // Plane 0 is full-size luma, and planes 1 and 2 are halved both ways, so a 16x16 YV12 frame
    // has 8x8 chroma planes.
    case PixelType::YV12: return plane == 0 ? PlaneLayout{1, 0, 0} : PlaneLayout{1, 1, 1};
    case PixelType::YV16: return plane == 0 ? PlaneLayout{1, 0, 0} : PlaneLayout{1, 1, 0};
    case PixelType::YV24: return {1, 0, 0};
    case PixelType::None: break;
    }
    throw Error("no pixel type");
}

int StepX(PixelType type) {
    return type == PixelType::YV12 || type == PixelType::YV16 || type == PixelType::YUY2 ? 2 : 1;
}

int StepY(PixelType type) { return type == PixelType::YV12 ? 2 : 1; }

// Copies row by row, and only rowSize bytes of each row, because the two frames' pitches may
// differ and the padding past a row is not part of the picture.
std::shared_ptr<Frame> CopyFrame(const Frame& source) {
    auto copy = std::make_shared<Frame>(source.width(), source.height(), source.pixelType());
    for (int p = 0; p < source.planeCount(); ++p)
        for (int row = 0; row < source.planeHeight(p); ++row)
            std::memcpy(copy->data(p) + size_t(row) * copy->pitch(p), source.data(p) + size_t(row) * source.pitch(p),
                        source.rowSize(p));
    return copy;
}

void PasteFrame(Frame& target, const Frame& source, int x, int y) {
    if (target.pixelType() != source.pixelType()) throw Error("PasteFrame: pixel types differ");
    for (int p = 0; p < target.planeCount(); ++p) {
        const PlaneLayout layout = LayoutOf(target.pixelType(), p);
        // Plane coordinates; the offsets are multiples of the subsampling, so these are exact.
        const int px = x >> layout.shiftX;
        const int py = y >> layout.shiftY;
        const int targetW = target.rowSize(p) / layout.bytesPerPixel;
        const int sourceW = source.rowSize(p) / layout.bytesPerPixel;
        // Clipping: left and top skip source pixels that would land before the target's start,
        // while right and bottom stop at the target's edge. For example, with targetW 8, sourceW
        // 10 and px 5, left is 0 and right is min(10, 3) = 3, so three pixels go to target columns
        // 5 to 7.
        const int left = std::max(0, -px);
        const int right = std::min(sourceW, targetW - px);
        const int top = std::max(0, -py);
        const int bottom = std::min(source.planeHeight(p), target.planeHeight(p) - py);
        // The source and target do not overlap in this plane, for example when the offset is at or
        // past the target's width, so nothing is copied.
        if (left >= right || top >= bottom) continue;
        const size_t bytes = size_t(right - left) * layout.bytesPerPixel;
        for (int row = top; row < bottom; ++row)
            std::memcpy(target.data(p) + size_t(row + py) * target.pitch(p) + size_t(left + px) * layout.bytesPerPixel,
                        source.data(p) + size_t(row) * source.pitch(p) + size_t(left) * layout.bytesPerPixel, bytes);
    }
}

void RequireSameFormat(const VideoInfo& a, const VideoInfo& b, const char* function) {
    if (!a.hasVideo() || !b.hasVideo()) throw Error(std::string(function) + ": both clips need video");
    if (a.width != b.width || a.height != b.height)
        throw Error(std::string(function) + ": the clips differ in size");
    if (a.pixelType != b.pixelType) throw Error(std::string(function) + ": the clips differ in colour format");
}

}  // namespace vcore::plugins
