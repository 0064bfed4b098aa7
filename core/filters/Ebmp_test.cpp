// The ebmp layout: header fields, row padding, RGB bottom-up, YUV planes top-down, round trip.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "core/filters/ClipSupport.h"
#include "core/filters/Ebmp.h"
#include "core/filters/testdata/Fixtures.h"

namespace vcore {
namespace {

// Reads little-endian fields back from the file bytes without using the writer's own helpers.
uint32_t Le32(const std::vector<uint8_t>& d, size_t at) { return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | uint32_t(d[at + 3]) << 24; }
uint16_t Le16(const std::vector<uint8_t>& d, size_t at) { return uint16_t(d[at] | d[at + 1] << 8); }

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives each byte a value from its plane, row and column (p * 50 + y * 7 + x, cut to 8 bits), so a
// misplaced row or plane shows up in the comparisons.
void Pattern(Frame& f) {
    for (int p = 0; p < f.planeCount(); ++p)
        for (int y = 0; y < f.planeHeight(p); ++y)
            for (int x = 0; x < f.rowSize(p); ++x) f.data(p)[y * f.pitch(p) + x] = uint8_t(p * 50 + y * 7 + x);
}

using EbmpFiles = testing::PictureFolder;

TEST_F(EbmpFiles, HeaderFieldsForEachLayout) {
    struct Case {
        PixelType type;
        int width, height, planes, bits;
        uint32_t imageSize;
    };
    // imageSize is what both biSizeImage and the file length must show: for RGB32 at 5 x 3,
    // 20-byte rows give 60 + 54 = 114 bytes.
    const Case cases[] = {
        {PixelType::YV12, 720, 576, 3, 12, 720 * 576 * 3 / 2},
        {PixelType::RGB32, 5, 3, 1, 32, 5 * 4 * 3},
        {PixelType::RGB24, 3, 2, 1, 24, 12 * 2},  // 9-byte rows padded to 12
        {PixelType::YV24, 8, 4, 3, 24, 8 * 4 * 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(PixelTypeName(c.type));
        Frame frame(c.width, c.height, c.type);
        Pattern(frame);
        std::string file = path(std::string(PixelTypeName(c.type)) + ".ebmp");
        WriteEbmp(file, frame);
        auto d = ReadAll(file);
        ASSERT_EQ(d.size(), c.imageSize + 54);
        EXPECT_EQ(d[0], 'B');
        EXPECT_EQ(d[1], 'M');
        EXPECT_EQ(Le32(d, 2), c.imageSize + 54);
        EXPECT_EQ(Le32(d, 10), 54u);
        EXPECT_EQ(Le32(d, 14), 40u);
        EXPECT_EQ(Le32(d, 18), uint32_t(c.width));
        EXPECT_EQ(Le32(d, 22), uint32_t(c.height));
        EXPECT_EQ(Le16(d, 26), c.planes);
        EXPECT_EQ(Le16(d, 28), c.bits);
        // Offset 30, the compression field, is expected to stay zero.
        EXPECT_EQ(Le32(d, 30), 0u);
        EXPECT_EQ(Le32(d, 34), c.imageSize);

        // Reading the file back must give the same type and the same bytes in each row; the
        // padding is not compared.
        auto back = ReadEbmp(file);
        ASSERT_EQ(back->pixelType(), c.type);
        for (int p = 0; p < frame.planeCount(); ++p)
            for (int y = 0; y < frame.planeHeight(p); ++y)
                ASSERT_EQ(std::memcmp(back->data(p) + y * back->pitch(p), frame.data(p) + y * frame.pitch(p), frame.rowSize(p)), 0);
    }
}

TEST_F(EbmpFiles, RgbRowsBottomUpAndYuvPlanesTopDown) {
    Frame rgb(2, 2, PixelType::RGB24);
    Pattern(rgb);
    WriteEbmp(path("rgb.ebmp"), rgb);
    auto d = ReadAll(path("rgb.ebmp"));
    // A 2 x 2 RGB24 row is 6 bytes padded to 8, so the second row written, at 54 + 8, is the
    // frame's top row.
    EXPECT_EQ(d[54], rgb.data(0)[rgb.pitch(0)]);  // the bottom row comes first
    EXPECT_EQ(d[54 + 8], rgb.data(0)[0]);

    Frame yv12(4, 2, PixelType::YV12);
    Pattern(yv12);
    WriteEbmp(path("yv12.ebmp"), yv12);
    d = ReadAll(path("yv12.ebmp"));
    EXPECT_EQ(d[54], yv12.data(0)[0]);
    EXPECT_EQ(d[54 + 4], yv12.data(0)[yv12.pitch(0)]);
    // A 4 x 2 YV12 frame has two 4-byte luma rows, so U's first row begins at 54 + 8.
    EXPECT_EQ(d[54 + 8], yv12.data(1)[0]);  // U after all of Y
    EXPECT_EQ(d[54 + 12], yv12.data(2)[0]);  // then V (2-byte rows padded to 4)
}

TEST_F(EbmpFiles, UnreadableFilesAreErrors) {
    // A two-byte file fails the 54-byte header read, and none.ebmp is never created, so opening it
    // fails.
    std::ofstream(path("short.ebmp")) << "BM";
    EXPECT_THROW(ReadEbmpFacts(path("short.ebmp")), Error);
    EXPECT_THROW(ReadEbmpFacts(path("none.ebmp")), Error);
    Frame frame(4, 2, PixelType::YV12);
    WriteEbmp(path("cut.ebmp"), frame);
    // Cutting the file to 60 bytes leaves 6 data bytes, fewer than the 8 pixels of a 4 x 2 frame,
    // so ReadHeader refuses it as truncated.
    std::filesystem::resize_file(path("cut.ebmp"), 60);
    EXPECT_THROW(ReadEbmp(path("cut.ebmp")), Error);
    // Writing into a folder that does not exist has to fail at fopen and throw.
    EXPECT_THROW(WriteEbmp(path("no/such/folder/x.ebmp"), frame), Error);
}

}  // namespace
}  // namespace vcore
