// Large PNG pictures decoded a row at a time and averaged down by 2, 4 or 8 on the way, so a
// 20000 x 20000 picture shown at 576 x 462 never exists at full size in memory.
#pragma once

#include <memory>
#include <string>

#include "core/avs/Clip.h"

namespace vcore {

struct PngSize {
    int width = 0;
    int height = 0;
    bool interlaced = false;
};

// The size from the PNG's header chunk; false when the file is not a PNG.
bool ReadPngSize(const std::string& path, PngSize& size);

// The picture at 1 / 2^reduction of its size (rounded up), as RGB24 or RGB32. Returns null
// for what it does not handle (interlaced pictures), which the general decoder then takes;
// throws vcore::Error naming the file when the PNG is damaged.
std::shared_ptr<Frame> DecodePngReduced(const std::string& path, PixelType type, int reduction);

}  // namespace vcore
