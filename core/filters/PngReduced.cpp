/*
 * Reads a PNG through libpng one row at a time, has each row converted to 8-bit BGRA, and averages
 * square blocks of 2^reduction pixels into the output frame, so memory holds only one source row,
 * one row of sums and the reduced frame. DecodePngReduced first checks the header with
 * ReadPngSize, then StartReading sets up libpng and its transformations, and then ReadRows streams
 * the rows. A libpng error jumps back to the setjmp of whichever helper is running, and OnPngError
 * leaves the text in the shared PngReader so the caller can throw it.
 */
#include "core/filters/PngReduced.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vcore {

namespace {

// Reads a four-byte big-endian PNG field; for example the bytes 00 00 01 00 give 256.
uint32_t BigEndian32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// libpng reports errors by a long jump; everything it jumps over is plain data.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE* file = nullptr;
    // Stays empty when libpng's structs cannot be created or the row check fails, which
    // DecodePngReduced answers with null instead of an exception.
    char message[256] = {};

    ~PngReader() {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file) std::fclose(file);
    }
};

// The error pointer is the PngReader registered in StartReading; the text is copied into it before
// jumping back, and this function never returns.
void OnPngError(png_structp png, png_const_charp message) {
    auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
    std::snprintf(reader->message, sizeof reader->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped so that only errors stop the read.
void OnPngWarning(png_structp, png_const_charp) {}

// Opens the file and reads up to the first row, asking for 8-bit BGRA rows whatever the PNG
// holds. False on a libpng error (message set).
bool StartReading(PngReader& r, const std::string& path) {
    r.file = std::fopen(path.c_str(), "rb");
    if (!r.file) {
        std::snprintf(r.message, sizeof r.message, "cannot open the file");
        return false;
    }
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnPngError, OnPngWarning);
    if (!r.png || !(r.info = png_create_info_struct(r.png))) return false;
    // Any later libpng failure in this function resumes here and returns false with the message
    // set.
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_init_io(r.png, r.file);
    // The header has been checked already; pictures this large are allowed here.
    png_set_user_limits(r.png, 0x7fffffff, 0x7fffffff);
    png_read_info(r.png, r.info);
    // In this order, palettes, low-bit grey and tRNS expand to 8 bits, 16-bit samples drop to 8,
    // grey becomes RGB, a 0xff alpha is added where none exists, and the colours are swapped, so
    // each pixel is B, G, R, A.
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_add_alpha(r.png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(r.png);
    png_read_update_info(r.png, r.info);
    // True only when the transformations really give 4 bytes per pixel; a false result here leaves
    // the message empty.
    return png_get_rowbytes(r.png, r.info) == size_t(png_get_image_width(r.png, r.info)) * 4;
}

// Reads every row into `row` and adds it to the block sums; each finished band of 2^reduction
// rows becomes one averaged output row. False on a libpng error (message set).
bool ReadRows(PngReader& r, int width, int height, int reduction, uint8_t* row, uint32_t* sums, Frame& out) {
    // Needs its own setjmp because the one in StartReading went out of scope when that function
    // returned.
    if (setjmp(png_jmpbuf(r.png))) return false;
    const int block = 1 << reduction;
    const int outWidth = out.width();
    const int bytesPerPixel = out.pixelType() == PixelType::RGB32 ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        png_read_row(r.png, row, nullptr);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c) sums[size_t(x >> reduction) * 4 + c] += row[size_t(x) * 4 + c];
        // The last band may be shorter than a block when the height is not a multiple of it.
        const bool bandEnds = (y + 1) % block == 0 || y + 1 == height;
        if (!bandEnds) continue;
        // For example, with height 10 and block 4, the band closed at y = 9 has 9 % 4 + 1 = 2
        // rows.
        const int rows = y % block + 1;
        uint8_t* target = out.data(0) + size_t(y >> reduction) * out.pitch(0);
        for (int ox = 0; ox < outWidth; ++ox) {
            // The last column may be narrow; for width 10, block 4 and ox = 2 it is min(4, 10 - 8)
            // = 2.
            const int columns = std::min(block, width - ox * block);
            const uint32_t count = uint32_t(rows * columns);
            // Rounded mean; RGB24 takes the first three channels B, G, R, and RGB32 takes all
            // four.
            for (int c = 0; c < bytesPerPixel; ++c) target[ox * bytesPerPixel + c] = uint8_t((sums[size_t(ox) * 4 + c] + count / 2) / count);
        }
        // Clears the sums so the next band starts from zero.
        std::memset(sums, 0, size_t(outWidth) * 4 * sizeof(uint32_t));
    }
    png_read_end(r.png, nullptr);
    return true;
}

}  // namespace

bool ReadPngSize(const std::string& path, PngSize& size) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 33 bytes hold the signature, the first chunk's length and type, the 13 IHDR data bytes and
    // its CRC.
    unsigned char head[33];
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // IHDR must be the first chunk, with its type at offset 12.
    if (got != sizeof head || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    const uint32_t width = BigEndian32(head + 16), height = BigEndian32(head + 20);
    // Zero sizes and sizes beyond the int range are refused.
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) return false;
    size.width = int(width);
    size.height = int(height);
    // Byte 28 is the interlace method; any nonzero value counts as interlaced.
    size.interlaced = head[28] != 0;
    return true;
}

std::shared_ptr<Frame> DecodePngReduced(const std::string& path, PixelType type, int reduction) {
    PngSize size;
    // Interlaced pictures or a reduction outside 0..3 give null so the general decoder handles
    // them.
    if (!ReadPngSize(path, size) || size.interlaced || reduction < 0 || reduction > 3) return nullptr;
    PngReader reader;
    if (!StartReading(reader, path)) {
        if (!reader.message[0]) return nullptr;
        throw Error("ImageSource: cannot read \"" + path + "\": " + reader.message);
    }
    const int width = int(png_get_image_width(reader.png, reader.info));
    const int height = int(png_get_image_height(reader.png, reader.info));
    const int block = 1 << reduction;
    // Sizes round up; for example 1001 pixels wide at reduction 3 gives 126.
    auto frame = std::make_shared<Frame>((width + block - 1) / block, (height + block - 1) / block, type);
    std::vector<uint8_t> row(size_t(width) * 4);
    std::vector<uint32_t> sums(size_t(frame->width()) * 4, 0);
    if (!ReadRows(reader, width, height, reduction, row.data(), sums.data(), *frame))
        throw Error("ImageSource: cannot read \"" + path + "\": " + reader.message);
    return frame;
}

}  // namespace vcore
