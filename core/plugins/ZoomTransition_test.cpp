/*
 * Runs ZoomCenter on flat 32-pixel-square clips whose first plane holds a different level for
 * under and over, then reads single samples to find where the over picture lies. The tests check
 * the half-size picture in the middle frame for three pixel types, growth frame by frame, and the
 * rejection of negative scales.
 */
#include "core/plugins/ZoomTransition.h"

#include <gtest/gtest.h>

#include "core/plugins/TestClips.h"

namespace vcore::plugins {
namespace {

using testing::FlatClip;
using testing::PixelAt;

// Two levels far apart, so a sample shows at once which clip it came from.
constexpr uint8_t kUnder = 40, kOver = 220;

ClipRef Flat32(PixelType type, uint8_t v, int frames = 3) {
    return std::make_shared<FlatClip>(32, 32, type, frames, testing::Flat{{v, v, v, 255}});
}

TEST(ZoomTransition, MiddleFrameShowsHalfSizePictureInTheCentre) {
    for (PixelType type : {PixelType::YV12, PixelType::RGB32, PixelType::YV24}) {
        // Growing from 0 and shrinking from 1 both pass half size in the middle of three frames.
        for (auto [start, end] : {std::pair{0.0, 1.0}, std::pair{1.0, 0.0}}) {
            ZoomTransition zoom(Flat32(type, kUnder), Flat32(type, kOver), 3, start, end);
            FrameRef middle = zoom.getFrame(1);
            // The half-size picture spans 8..23 in both directions.
            const int bpp = LayoutOf(type, 0).bytesPerPixel;
            EXPECT_EQ(PixelAt(*middle, 0, 16 * bpp, 16), kOver);
            EXPECT_EQ(PixelAt(*middle, 0, 9 * bpp, 9), kOver);
            // Columns 4 and 28 lie outside the picture's span of 8 to 23.
            EXPECT_EQ(PixelAt(*middle, 0, 4 * bpp, 16), kUnder);
            EXPECT_EQ(PixelAt(*middle, 0, 16 * bpp, 28), kUnder);
        }
    }
}

TEST(ZoomTransition, GrowsFrameByFrame) {
    const int frames = 12;
    ZoomTransition zoom(Flat32(PixelType::YV12, kUnder, frames), Flat32(PixelType::YV12, kOver, frames), frames, 0.0, 1.0);
    int previous = -1;
    for (int n = 0; n < frames; ++n) {
        FrameRef f = zoom.getFrame(n);
        int covered = 0;
        // Counts the over samples across row 16; YV12 has one byte per luma sample.
        for (int x = 0; x < 32; ++x) covered += PixelAt(*f, 0, x, 16) == kOver;
        EXPECT_GE(covered, previous) << n;
        // Even the last frame stays below full width, yet it covers more than 24 columns.
        EXPECT_LT(covered, 32) << n;
        previous = covered;
    }
    EXPECT_GT(previous, 24);
    EXPECT_EQ(PixelAt(*zoom.getFrame(0), 0, 0, 0), kUnder);
}

TEST(ZoomTransition, RejectsNegativeScales) {
    EXPECT_THROW(ZoomTransition(Flat32(PixelType::YV12, 1), Flat32(PixelType::YV12, 2), 3, -1.0, 1.0), Error);
}

}  // namespace
}  // namespace vcore::plugins
