// Separable Lanczos resampling of a frame: kernel sinc(x) * sinc(x / taps) for |x| < taps,
// widened by the reduction factor when shrinking so that it also filters out what the smaller
// picture cannot hold. Works on every pixel type except YUY2; chroma planes are resampled on
// their own grid.
#pragma once

#include <memory>

#include "core/avs/Clip.h"

namespace vcore {

struct SourceWindow {
    double left = 0, top = 0, width = 0, height = 0;  // in pixels of the source frame
};

std::shared_ptr<Frame> LanczosResample(const Frame& source, const SourceWindow& window, int width, int height, int taps);

}  // namespace vcore
