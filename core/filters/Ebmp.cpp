/*
 * Writes and reads ebmp files: a 54-byte BMP header followed by the frame's planes row by row,
 * each row zero-padded to four bytes. The pixel type is stored only as the biPlanes and biBitCount
 * pair. ReadHeader checks the header and the file length and leaves the file at the first data
 * byte. ReadEbmpFacts stops there, while ReadEbmp goes on to fill a new frame.
 */
#include "core/filters/Ebmp.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace vcore {

namespace {

constexpr int kHeaderBytes = 54;

// planes is 3 for the planar YUV formats, so YUY2 and YV16 (both 16 bits), or RGB24 and YV24 (both
// 24), are told apart; each pair in kLayouts is distinct, so reading recovers the written type.
struct Layout {
    PixelType type;
    int planes;    // biPlanes
    int bitCount;  // biBitCount
};
const Layout kLayouts[] = {
    {PixelType::RGB32, 1, 32}, {PixelType::RGB24, 1, 24}, {PixelType::YUY2, 1, 16}, {PixelType::Y8, 1, 8},
    {PixelType::YV12, 3, 12},  {PixelType::YV16, 3, 16},  {PixelType::YV24, 3, 24},
};

// Rounds up to a multiple of 4: the 9-byte row of a 3-pixel RGB24 frame becomes 12.
int Padded(int bytes) { return (bytes + 3) & ~3; }

// biSizeImage: the luma rows padded, plus the chroma share of the format.
uint32_t ImageSize(const Frame& f) {
    // Takes the padded luma plane and scales it by the chroma share: YV12 at 720 x 576 gives
    // 414720 + 207360 = 622080.
    uint32_t y = uint32_t(f.height()) * Padded(f.rowSize(0));
    switch (f.pixelType()) {
    case PixelType::YV12: return y + y / 2;
    case PixelType::YV16: return y * 2;
    case PixelType::YV24: return y * 3;
    default: return y;
    }
}

void Put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void Put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

bool RowsBottomUp(PixelType t) { return t == PixelType::RGB24 || t == PixelType::RGB32; }

}  // namespace

void WriteEbmp(const std::string& path, const Frame& frame) {
    const Layout* layout = nullptr;
    for (const auto& l : kLayouts)
        if (l.type == frame.pixelType()) layout = &l;
    if (!layout) throw Error("ImageWriter: cannot write this pixel type as ebmp");
    uint8_t header[kHeaderBytes] = {};
    uint32_t imageSize = ImageSize(frame);
    header[0] = 'B';
    header[1] = 'M';
    // Offsets follow the BMP layout: 2 file size, 10 data offset, 14 info-header size, 18 width,
    // 22 height, 26 planes, 28 bit count, 34 image size. Compression at 30 and the other fields
    // stay zero.
    Put32(header + 2, imageSize + kHeaderBytes);
    Put32(header + 10, kHeaderBytes);
    Put32(header + 14, 40);
    Put32(header + 18, uint32_t(frame.width()));
    Put32(header + 22, uint32_t(frame.height()));
    Put16(header + 26, uint16_t(layout->planes));
    Put16(header + 28, uint16_t(layout->bitCount));
    Put32(header + 34, imageSize);

    File file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) throw Error("ImageWriter: cannot create \"" + path + "\"");
    bool ok = std::fwrite(header, 1, kHeaderBytes, file.get()) == kHeaderBytes;
    std::vector<uint8_t> row;
    for (int p = 0; p < frame.planeCount() && ok; ++p) {
        row.assign(Padded(frame.rowSize(p)), 0);
        for (int i = 0; i < frame.planeHeight(p) && ok; ++i) {
            // RGB planes are written last row first and the others top row first, matching the
            // order ReadEbmp reads them back in.
            int y = RowsBottomUp(frame.pixelType()) ? frame.planeHeight(p) - 1 - i : i;
            std::memcpy(row.data(), frame.data(p) + size_t(y) * frame.pitch(p), frame.rowSize(p));
            ok = std::fwrite(row.data(), 1, row.size(), file.get()) == row.size();
        }
    }
    // Releasing hands the FILE straight to fclose, so its result is checked, since it can report a
    // failed final flush, and the deleter does not close the file a second time.
    if (std::fclose(file.release()) != 0) ok = false;
    if (!ok) throw Error("ImageWriter: could not write \"" + path + "\"");
}

namespace {
EbmpFacts ReadHeader(FILE* f, const std::string& path) {
    uint8_t header[kHeaderBytes];
    if (std::fread(header, 1, kHeaderBytes, f) != kHeaderBytes || header[0] != 'B' || header[1] != 'M' || Get32(header + 14) != 40)
        throw Error("ImageSource: \"" + path + "\" is not an ebmp file");
    EbmpFacts facts;
    facts.width = int(Get32(header + 18));
    facts.height = int(Get32(header + 22));
    int planes = Get16(header + 26), bits = Get16(header + 28);
    for (const auto& l : kLayouts)
        if (l.planes == planes && l.bitCount == bits) facts.pixelType = l.type;
    if (facts.pixelType == PixelType::None || facts.width <= 0 || facts.height <= 0 || facts.width > kMaxFrameSide || facts.height > kMaxFrameSide)
        throw Error("ImageSource: \"" + path + "\" is an ebmp of a format this core cannot read");
    // Every format holds at least one byte per pixel: a header that promises more than the file
    // holds is refused before any memory is taken for the frame.
    const long dataStart = long(Get32(header + 10));
    // A file too short to hold width * height bytes after dataStart is refused: a 4 x 2 YV12 file
    // cut to 60 bytes has 6 data bytes against 8 needed.
    if (std::fseek(f, 0, SEEK_END) != 0 || std::ftell(f) - dataStart < long(facts.width) * facts.height ||
        std::fseek(f, dataStart, SEEK_SET) != 0)
        throw Error("ImageSource: \"" + path + "\" is truncated");
    return facts;
}
}  // namespace

EbmpFacts ReadEbmpFacts(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) throw Error("ImageSource: cannot open \"" + path + "\"");
    return ReadHeader(file.get(), path);
}

std::shared_ptr<Frame> ReadEbmp(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) throw Error("ImageSource: cannot open \"" + path + "\"");
    EbmpFacts facts = ReadHeader(file.get(), path);
    auto frame = std::make_shared<Frame>(facts.width, facts.height, facts.pixelType);
    std::vector<uint8_t> row;
    for (int p = 0; p < frame->planeCount(); ++p) {
        row.resize(Padded(frame->rowSize(p)));
        for (int i = 0; i < frame->planeHeight(p); ++i) {
            // Rows are read at their padded length and only rowSize bytes are kept; a short read
            // here catches files that pass the one-byte-per-pixel check but lack the full padded
            // planes.
            if (std::fread(row.data(), 1, row.size(), file.get()) != row.size())
                throw Error("ImageSource: \"" + path + "\" is truncated");
            int y = RowsBottomUp(facts.pixelType) ? frame->planeHeight(p) - 1 - i : i;
            std::memcpy(frame->data(p) + size_t(y) * frame->pitch(p), row.data(), frame->rowSize(p));
        }
    }
    return frame;
}

}  // namespace vcore
