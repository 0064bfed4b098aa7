/*
 * Blends small coverage bitmaps onto 8×8 black frames. The tests check the mix by coverage and
 * opacity, the YUV and RGB values of a colour, and bitmaps that reach past or miss the frame.
 */
#include "core/plugins/SubtitleBlend.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/plugins/TestClips.h"

namespace vcore::plugins {
namespace {

using testing::PixelAt;

std::shared_ptr<Frame> Black(PixelType type) {
    const bool rgb = type == PixelType::RGB32 || type == PixelType::RGB24;
    // Black is 16, 128, 128 in TV-range YUV and zero in every RGB byte.
    testing::FlatClip clip(8, 8, type, 1, rgb ? testing::Flat{{0, 0, 0, 0}} : testing::Flat{{16, 128, 128, 0}});
    return CopyFrame(*clip.getFrame(0));
}

struct BlendCase {
    const char* what;
    uint32_t rgba;
    uint8_t coverage;
    uint8_t expectY;  // on a YV12 frame of black (16)
};

// Expected Y values follow Mix: full white 235, half coverage 126, opacity 127 gives 125, full
// transparency returns early (16), and black mixes 16 with 16.
constexpr BlendCase kBlendCases[] = {
    {"opaque white, full coverage", 0xFFFFFF00, 255, 235},
    {"opaque white, half coverage", 0xFFFFFF00, 128, 126},
    {"white, half transparent", 0xFFFFFF80, 255, 125},
    {"white, fully transparent", 0xFFFFFFFF, 255, 16},
    {"opaque black", 0x00000000, 255, 16},
};

TEST(SubtitleBlend, MixesTheColourByCoverageAndOpacity) {
    for (const BlendCase& c : kBlendCases) {
        SCOPED_TRACE(c.what);
        auto frame = Black(PixelType::YV12);
        std::vector<uint8_t> coverage(4 * 4, c.coverage);
        // The bitmap at (2, 2) covers picture pixels 2 to 5, so (3, 3) lies inside it while (0, 0)
        // and (6, 6) lie outside.
        BlendSubtitleBitmap(*frame, SubtitleBitmap{coverage.data(), 4, 4, 4, 2, 2, c.rgba});
        EXPECT_EQ(PixelAt(*frame, 0, 3, 3), c.expectY);
        EXPECT_EQ(PixelAt(*frame, 0, 0, 0), 16);   // outside the bitmap
        EXPECT_EQ(PixelAt(*frame, 0, 6, 6), 16);
    }
}

TEST(SubtitleBlend, ColoursChromaAndRgbChannels) {
    std::vector<uint8_t> coverage(4 * 4, 255);
    const SubtitleBitmap red{coverage.data(), 4, 4, 4, 0, 0, 0xFF000000};
    auto yuv = Black(PixelType::YV12);
    BlendSubtitleBitmap(*yuv, red);
    EXPECT_EQ(PixelAt(*yuv, 0, 1, 1), 81);   // Rec.601 TV range red: Y 81, U 90, V 240
    EXPECT_EQ(PixelAt(*yuv, 1, 1, 1), 90);
    EXPECT_EQ(PixelAt(*yuv, 2, 1, 1), 240);
    // Chroma sample (3, 3) covers picture pixels 6 and 7, outside the bitmap at 0 to 3, so it
    // stays neutral.
    EXPECT_EQ(PixelAt(*yuv, 2, 3, 3), 128);

    auto rgb = Black(PixelType::RGB32);
    BlendSubtitleBitmap(*rgb, red);
    // Pixel (1, 1) of the RGB32 frame: one row down, four bytes in. Red is stored as B, G, R, A =
    // 0, 0, 255, and the alpha byte keeps 0.
    const uint8_t* pixel = rgb->data(0) + rgb->pitch(0) + 4;
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 4), (std::vector<uint8_t>{0, 0, 255, 0}));
}

TEST(SubtitleBlend, ClipsBitmapsReachingPastTheFrame) {
    std::vector<uint8_t> coverage(6 * 6, 255);
    for (auto [x, y] : {std::pair{-3, -3}, std::pair{5, 5}, std::pair{-3, 5}, std::pair{20, 20}}) {
        auto frame = Black(PixelType::YV12);
        BlendSubtitleBitmap(*frame, SubtitleBitmap{coverage.data(), 6, 6, 6, x, y, 0xFFFFFF00});
        // The pixel just inside the bitmap's top-left corner, held within the frame. For (-3, -3)
        // that is (0, 0), which the bitmap spanning -3 to 2 covers; at (20, 20) the bitmap misses
        // the frame, so (7, 7) stays black.
        const int insideX = std::clamp(x + 1, 0, 7), insideY = std::clamp(y + 1, 0, 7);
        const bool touches = x < 8 && y < 8;
        EXPECT_EQ(PixelAt(*frame, 0, insideX, insideY), touches ? 235 : 16);
    }
}

}  // namespace
}  // namespace vcore::plugins
