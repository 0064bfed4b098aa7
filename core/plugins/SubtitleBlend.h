// Blending of one rendered subtitle bitmap (an 8-bit coverage mask in one colour, as libass
// gives it) onto a frame of any RGB or planar YUV format.
#pragma once

#include <cstdint>

#include "core/avs/Clip.h"

namespace vcore::plugins {

struct SubtitleBitmap {
    const uint8_t* coverage;
    int width, height, stride;
    int x, y;        // top-left corner in the frame
    uint32_t rgba;   // 0xRRGGBBTT, TT = transparency (0 opaque)
};

// YUV is written with Rec.601 TV-range colours, the matrix the rest of the core converts with.
void BlendSubtitleBitmap(Frame& frame, const SubtitleBitmap& bitmap);

}  // namespace vcore::plugins
