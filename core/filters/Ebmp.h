// The "ebmp" picture file: a BMP header (no palette) in front of the raw planes of any of the
// clip formats, so frames can be handed from one script run to the next without conversion.
// Little-endian; each row zero-padded to a multiple of 4 bytes; RGB rows bottom-up as in any
// BMP, planar YUV as Y then U then V, each top row first.
#pragma once

#include <memory>
#include <string>

#include "core/avs/Clip.h"

namespace vcore {

struct EbmpFacts {
    int width = 0;
    int height = 0;
    PixelType pixelType = PixelType::None;
};

// Writes the frame; throws vcore::Error naming the file when it cannot.
void WriteEbmp(const std::string& path, const Frame& frame);
// The header of an ebmp file; throws when it is missing or not an ebmp this core can read.
EbmpFacts ReadEbmpFacts(const std::string& path);
std::shared_ptr<Frame> ReadEbmp(const std::string& path);

}  // namespace vcore
