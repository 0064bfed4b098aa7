// Conversion of one frame between the clip formats: RGB and YUV by a Rec.601 or Rec.709
// matrix, TV or PC range, through libswscale.
#pragma once

#include <memory>
#include <string>

#include "core/avs/Clip.h"

namespace vcore {

enum class ColorMatrix { Rec601, PC601, Rec709, PC709 };

// "Rec601", "PC.601", "Rec709", "PC.709" (case-insensitive); false when unknown.
bool ColorMatrixFromName(const std::string& name, ColorMatrix& matrix);

std::shared_ptr<Frame> ConvertFrame(const Frame& in, PixelType target, ColorMatrix matrix = ColorMatrix::Rec601);

}  // namespace vcore
