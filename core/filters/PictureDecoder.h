// Decodes one picture file of any format FFmpeg reads into an RGB24 or RGB32 frame, upright
// (EXIF orientation applied), optionally at 1/2, 1/4 or 1/8 of its size where the format can
// do that cheaply (JPEG).
#pragma once

#include <memory>
#include <string>

#include "core/avs/Clip.h"

namespace vcore {

struct PictureFacts {
    int width = 0;   // upright
    int height = 0;
    int storedWidth = 0;  // as coded
    int storedHeight = 0;
    int orientation = 1;
    bool reducible = false;  // JPEG: may be decoded at a reduced scale
};

// The facts of a picture. JPEG headers are read directly; any other format is decoded, and the
// decoded picture is handed back in `decoded` so it need not be decoded twice.
PictureFacts ProbePicture(const std::string& path, PixelType type, std::shared_ptr<Frame>* decoded);

// Decodes the picture; `reduction` is log2 of the scale-down (0..3), honoured for JPEG only.
std::shared_ptr<Frame> DecodePicture(const std::string& path, PixelType type, int reduction, int orientation);

// The largest reduction (0..3) that still leaves at least width x height (upright) pixels.
int ReductionFor(const PictureFacts& facts, int width, int height);

// Turns a frame as stored into its upright form for an EXIF orientation (1..8).
std::shared_ptr<Frame> ApplyOrientation(std::shared_ptr<Frame> frame, int orientation);

}  // namespace vcore
