// Geometry and copying of frames, shared by the plugin filters. A plugin filter never writes
// into a frame it was given (frames are shared and cached); it copies first and draws on the copy.
#pragma once

#include "core/avs/Clip.h"

namespace vcore::plugins {

struct PlaneLayout {
    int bytesPerPixel;  // in this plane
    int shiftX;         // log2 of horizontal subsampling against the picture's width
    int shiftY;         // log2 of vertical subsampling
};

PlaneLayout LayoutOf(PixelType type, int plane);

// Offsets of a picture inside another must keep chroma samples whole: YV12 needs even x and y,
// YUY2 and YV16 even x. These are the steps in which positions may move.
int StepX(PixelType type);
int StepY(PixelType type);

std::shared_ptr<Frame> CopyFrame(const Frame& source);

// Copies all of `source` into `target` with its top-left corner at (x, y) (picture pixels,
// multiples of StepX/StepY), clipped to the target. Both must have the same pixel type.
void PasteFrame(Frame& target, const Frame& source, int x, int y);

// Clip properties that two clips must share to be drawn on each other.
void RequireSameFormat(const VideoInfo& a, const VideoInfo& b, const char* function);

}  // namespace vcore::plugins
