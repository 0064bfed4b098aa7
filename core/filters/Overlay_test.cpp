// Overlay with mask and opacity, clipping at the base's edges, YUV bases; ShowAlpha; the
// Lanczos resampler on flat pictures and source windows.
#include <gtest/gtest.h>

#include "core/filters/LanczosResampler.h"
#include "core/filters/testdata/TestClips.h"

namespace vcore {
namespace {

using testing::Evaluate;

// Returns a pointer to pixel (x, y) of a plane. The step is 4 bytes for RGB32, 3 for RGB24 and 1
// otherwise, so planar YUV callers pass coordinates in that plane's own size.
const uint8_t* At(const Frame& f, int x, int y, int plane = 0) {
    int bpp = f.pixelType() == PixelType::RGB32 ? 4 : f.pixelType() == PixelType::RGB24 ? 3 : 1;
    return f.data(plane) + size_t(y) * f.pitch(plane) + x * bpp;
}

// The 4x4 overlay at (-2, 6) lands on base columns 0 to 1 and rows 6 to 7. Its other twelve pixels
// fall outside the base and must be dropped.
TEST(Overlay, BlendsThroughTheMaskAndClipsAtTheEdges) {
    ScriptEnvironment env;
    // Grey RGB24 base 8x8; a 4x4 red overlay with alpha 128, placed half outside at (-2, 6).
    ClipRef out = Evaluate(env,
                           "base = BlankClip(width=8, height=8, pixel_type=\"RGB24\", color=$404040)\n"
                           "ov = BlankClip(width=4, height=4, color=$80FF0000)\n"
                           "Overlay(base, ov, -2, 6, mask=ShowAlpha(ov), mode=\"blend\")");
    EXPECT_EQ(out->info().pixelType, PixelType::RGB24);
    EXPECT_EQ(out->info().width, 8);
    FrameRef f = out->getFrame(0);
    // (base * (256 - m) + ov * m + 128) >> 8 with m = 128.
    const uint8_t* mixed = At(*f, 0, 6);
    // Red with m = 128 is (8192 + 32640 + 128) >> 8 = 160.
    EXPECT_EQ(mixed[2], (0x40 * 128 + 255 * 128 + 128) >> 8);
    // The overlay's blue is 0, so only the base term remains: (8192 + 128) >> 8 = 32.
    EXPECT_EQ(mixed[0], (0x40 * 128 + 128) >> 8);
    EXPECT_EQ(At(*f, 1, 7)[2], mixed[2]);
    EXPECT_EQ(At(*f, 2, 6)[2], 0x40);  // right of the overlay
    EXPECT_EQ(At(*f, 0, 5)[2], 0x40);  // above it

    struct Case {
        const char* call;
        int red;
    };
    // Each call places the overlay at (0, 0), and sample (1, 1) lies inside it. With no mask the
    // overlay's own alpha plays no part, giving full red. Opacity 0.5 together with the mask
    // halves m to 64, so (12288 + 16320 + 128) >> 8 = 112.
    const Case cases[] = {
        {"Overlay(base, ov, 0, 0)", 255},
        {"Overlay(base, ov, 0, 0, opacity=0.5)", (0x40 * 128 + 255 * 128 + 128) >> 8},
        {"Overlay(base, ov, 0, 0, mask=ShowAlpha(ov), opacity=0.5)", (0x40 * 192 + 255 * 64 + 128) >> 8},
        {"Overlay(base, ov, 0, 0, mask=ShowAlpha(BlankClip(width=4, height=4)))", 0x40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        ClipRef o = Evaluate(env, std::string("base = BlankClip(width=8, height=8, pixel_type=\"RGB24\", color=$404040)\n"
                                              "ov = BlankClip(width=4, height=4, color=$80FF0000)\n") + c.call);
        EXPECT_EQ(At(*o->getFrame(0), 1, 1)[2], c.red);
    }
}

// The 4x4 white overlay at (4, 4) covers luma 4 to 7, so (5, 5) is inside it and (12, 12) is not.
TEST(Overlay, YuvBaseKeepsUntouchedPartsExact) {
    ScriptEnvironment env;
    ClipRef out = Evaluate(env,
                           "base = BlankClip(width=16, height=16, pixel_type=\"YV12\", color_yuv=$508080)\n"
                           "Overlay(base, BlankClip(width=4, height=4, color=$FFFFFF), 4, 4)");
    FrameRef f = out->getFrame(0);
    EXPECT_GT(*At(*f, 5, 5), 200);                // white luma where the overlay is
    EXPECT_EQ(*At(*f, 12, 12), 0x50);             // base luma elsewhere
    EXPECT_EQ(*At(*f, 6, 6, 1), 0x80);            // chroma of white stays neutral
    EXPECT_EQ(*At(*f, 0, 0, 2), 0x80);
}

// Besides the mask of another size, these calls check that ShowAlpha refuses YV12 input and that
// YV12 conversion refuses an odd width of 33.
TEST(Overlay, RejectsAMaskOfAnotherSize) {
    ScriptEnvironment env;
    EXPECT_THROW(Evaluate(env, "Overlay(BlankClip(), BlankClip(width=4, height=4), mask=BlankClip(width=8, height=4))"), Error);
    EXPECT_THROW(Evaluate(env, "ShowAlpha(BlankClip(pixel_type=\"YV12\"))"), Error);
    EXPECT_THROW(Evaluate(env, "ConvertToYV12(BlankClip(width=33, height=20))"), Error);
}

// The overlay at (6, -2) covers base columns 6 to 7 and rows 0 to 1. That puts (7, 1) inside it,
// (5, 1) left of it and (7, 2) below it.
TEST(Layer, AddsByTheOverlaysAlpha) {
    ScriptEnvironment env;
    // a = (128 * 255 + 1) >> 8 = 127; each channel base + floor((ov - base) * a / 256).
    FrameRef f = Evaluate(env, "Layer(BlankClip(width=8, height=8, color=$FF404040), BlankClip(width=4, height=4, color=$80FF0010),"
                               " \"add\", 255, 6, -2)")->getFrame(0);
    const uint8_t* p = At(*f, 7, 1);
    // Red is 64 + ((191 * 127) >> 8) = 64 + 94 = 158.
    EXPECT_EQ(p[2], 0x40 + (((0xFF - 0x40) * 127) >> 8));
    // The difference is negative here: -6096 >> 8 floors to -24, giving 40 rather than 41.
    EXPECT_EQ(p[0], 0x40 + (((0x10 - 0x40) * 127) >> 8));
    EXPECT_EQ(At(*f, 5, 1)[2], 0x40);
    EXPECT_EQ(At(*f, 7, 2)[2], 0x40);
    // A mode name Layer does not know is an error.
    EXPECT_THROW(Evaluate(env, "Layer(BlankClip(), BlankClip(), \"mul\")"), Error);
}

TEST(ShowAlpha, CopiesAlphaIntoEveryChannel) {
    ScriptEnvironment env;
    // Alpha 0x7F must reach all four bytes, alpha included.
    FrameRef f = Evaluate(env, "ShowAlpha(BlankClip(width=4, height=2, color=$7F123456))")->getFrame(0);
    const uint8_t* p = At(*f, 3, 1);
    EXPECT_EQ(p[0], 0x7F);
    EXPECT_EQ(p[1], 0x7F);
    EXPECT_EQ(p[2], 0x7F);
    EXPECT_EQ(p[3], 0x7F);
}

TEST(LanczosResample, FlatPicturesStayFlatAndWindowsCrop) {
    // Green, red and alpha are constant, so any resample must keep them exact. Blue steps from 200
    // to 10 at column 25.
    Frame flat(50, 30, PixelType::RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x) {
            uint8_t* p = flat.data(0) + y * flat.pitch(0) + 4 * x;
            p[0] = x < 25 ? 200 : 10;  // blue left, dark right
            p[1] = 100;
            p[2] = 30;
            p[3] = 255;
        }
    // The sizes cover a reduction, an enlargement, an unchanged size, and an uneven width with a
    // nearly unchanged height.
    const std::pair<int, int> sizes[] = {{20, 12}, {100, 60}, {50, 30}, {7, 29}};
    for (auto [w, h] : sizes) {
        auto out = LanczosResample(flat, SourceWindow{0, 0, 50, 30}, w, h, 3);
        ASSERT_EQ(out->width(), w);
        EXPECT_EQ(At(*out, w - 1, h - 1)[1], 100);
        EXPECT_EQ(At(*out, 0, 0)[3], 255);
    }
    // Both windows lie at least five columns from the step at 25, so every sample they yield
    // should equal that side's flat value.
    auto right = LanczosResample(flat, SourceWindow{30, 0, 20, 30}, 10, 10, 3);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(At(*right, x, 5)[0], 10);
    auto left = LanczosResample(flat, SourceWindow{0, 0, 20, 30}, 10, 10, 3);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(At(*left, x, 5)[0], 200);

    Frame yv12(16, 8, PixelType::YV12);
    // Planes 0, 1 and 2 are filled with 90, 91 and 92, so each output plane must keep its own
    // constant.
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < yv12.planeHeight(p); ++y) std::memset(yv12.data(p) + y * yv12.pitch(p), 90 + p, yv12.rowSize(p));
    auto small = LanczosResample(yv12, SourceWindow{0, 0, 16, 8}, 6, 4, 3);
    EXPECT_EQ(*At(*small, 5, 3, 0), 90);
    EXPECT_EQ(*At(*small, 2, 1, 2), 92);
}

}  // namespace
}  // namespace vcore
