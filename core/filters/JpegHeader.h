// The size and EXIF orientation of a JPEG file from its headers alone, so a script can ask a
// photo's size without paying for decoding it.
#pragma once

#include <cstdint>
#include <string>

namespace vcore {

struct JpegHeader {
    int width = 0;        // as stored, before the orientation is applied
    int height = 0;
    int orientation = 1;  // EXIF 1..8; 1 when absent
    // Bytes of DCT coefficients the decoder keeps for the whole picture at once: a progressive
    // picture, or one whose first scan holds only some of its components, is decoded from
    // such a buffer at full size whatever the scale of the output. 0 for a picture decoded
    // row by row.
    int64_t wholeImageBytes = 0;
};

// False when the file is not a JPEG or its headers are broken.
bool ReadJpegHeader(const std::string& path, JpegHeader& header);

// EXIF orientation from a TIFF structure ("II*\0..." / "MM\0*..."); 1 when absent or broken.
int ExifOrientation(const unsigned char* tiff, size_t size);

}  // namespace vcore
