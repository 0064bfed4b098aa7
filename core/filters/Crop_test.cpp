// Crop and the two stacks, checked sample by sample on a gradient in packed and planar formats.
#include <gtest/gtest.h>

#include "core/filters/ClipSupport.h"
#include "core/filters/testdata/GradientClip.h"
#include "core/filters/testdata/TestClips.h"

namespace vcore {
namespace {

using testing::Evaluate;
using testing::GradientValue;
using testing::SampleAt;

// One crop call on a 12x6 gradient, with the size it must give.
struct CropCase {
    PixelType type;
    const char* call;
    int width, height;
    int left, top;  // the source pixel of the result's top-left pixel
};

TEST(Crop, TakesTheRectangleFromEveryPlane) {
    // Sizes of zero or less count from the far edges. Crop(g, 1, 0, -2, -1) gives 12-1-2 = 9 by
    // 6-0-1 = 5, g.Crop(2, 0, -4, 0) gives 6 by 6, and zeros keep the whole frame.
    const CropCase cases[] = {
        {PixelType::RGB32, "Crop(g, 3, 1, 5, 2)", 5, 2, 3, 1},
        {PixelType::RGB24, "Crop(g, 1, 0, -2, -1)", 9, 5, 1, 0},  // margins from the right and the bottom
        {PixelType::RGB32, "Crop(g, 0, 0, 0, 0)", 12, 6, 0, 0},
        {PixelType::YV12, "Crop(g, 4, 2, 6, 4)", 6, 4, 4, 2},
        {PixelType::YV12, "g.Crop(2, 0, -4, 0)", 6, 6, 2, 0},
        {PixelType::YUY2, "Crop(g, 2, 1, 4, 3)", 4, 3, 2, 1},
        {PixelType::YV24, "Crop(g, 3, 3, 3, 3)", 3, 3, 3, 3},
    };
    for (const CropCase& c : cases) {
        SCOPED_TRACE(c.call);
        ScriptEnvironment env;
        // The gradient has three frames, so frame 2, checked below, is the last.
        env.setVariable("g", ClipRef(std::make_shared<testing::GradientClip>(12, 6, c.type, 3)));
        ClipRef out = Evaluate(env, c.call);
        ASSERT_EQ(out->info().width, c.width);
        ASSERT_EQ(out->info().height, c.height);
        EXPECT_EQ(out->info().numFrames, 3);
        FrameRef f = out->getFrame(2);
        Frame whole(12, 6, c.type);
        for (int p = 0; p < f->planeCount(); ++p) {
            // Plane p's offsets in bytes and rows.
            const int dx = c.left * whole.rowSize(p) / 12, dy = c.top * whole.planeHeight(p) / 6;
            for (int y = 0; y < f->planeHeight(p); ++y)
                for (int x = 0; x < f->rowSize(p); ++x)
                    ASSERT_EQ(SampleAt(*f, p, x, y), GradientValue(p, x + dx, y + dy, 2)) << p << " " << x << "," << y;
        }
    }
}

TEST(Crop, RefusesRectanglesOutsideTheFrameOrInsideAChromaSample) {
    // Refused, in order: width 13 past 12, a negative left, a computed width of 12-6-6 = 0, then
    // an odd left, an odd top and an odd width against YV12's 2x2 chroma.
    for (const char* call : {"Crop(g, 0, 0, 13, 0)", "Crop(g, -2, 0, 4, 4)", "Crop(g, 6, 0, -6, 0)",
                             "Crop(g, 1, 0, 4, 4)", "Crop(g, 2, 1, 4, 4)", "Crop(g, 2, 2, 3, 2)"}) {
        SCOPED_TRACE(call);
        ScriptEnvironment env;
        env.setVariable("g", ClipRef(std::make_shared<testing::GradientClip>(12, 6, PixelType::YV12, 1)));
        EXPECT_THROW(Evaluate(env, call), Error);
    }
}

TEST(Stack, CropsStackedBackGiveTheOriginalAndTheLongestClipSetsTheLength) {
    for (PixelType type : {PixelType::RGB32, PixelType::YV12, PixelType::YUY2}) {
        ScriptEnvironment env;
        env.setVariable("g", ClipRef(std::make_shared<testing::GradientClip>(12, 8, type, 4)));
        env.setVariable("short", ClipRef(std::make_shared<testing::GradientClip>(12, 8, type, 2)));
        // The pieces are 4, 6 and 12-10 = 2 wide, and 2 and 6 high, so stacking them rebuilds the
        // 12x8 frame exactly.
        for (const char* call : {"StackHorizontal(g.Crop(0, 0, 4, 0), g.Crop(4, 0, 6, 0), g.Crop(10, 0, 0, 0))",
                                 "StackVertical(g.Crop(0, 0, 0, 2), g.Crop(0, 2, 0, 0))"}) {
            SCOPED_TRACE(std::string(PixelTypeName(type)) + " " + call);
            ClipRef out = Evaluate(env, call);
            ASSERT_EQ(out->info().width, 12);
            ASSERT_EQ(out->info().height, 8);
            FrameRef f = out->getFrame(3);
            for (int p = 0; p < f->planeCount(); ++p)
                for (int y = 0; y < f->planeHeight(p); ++y)
                    for (int x = 0; x < f->rowSize(p); ++x) ASSERT_EQ(SampleAt(*f, p, x, y), GradientValue(p, x, y, 3));
        }
        ClipRef mixed = Evaluate(env, "StackVertical(short, g)");
        // The longest input, with four frames, sets the length, and the heights add up to 16.
        EXPECT_EQ(mixed->info().numFrames, 4);
        EXPECT_EQ(mixed->info().height, 16);
        // The short clip holds its last frame in the upper half.
        EXPECT_EQ(SampleAt(*mixed->getFrame(3), 0, 0, 0), GradientValue(0, 0, 0, 1));
        EXPECT_EQ(SampleAt(*mixed->getFrame(3), 0, 0, 8), GradientValue(0, 0, 0, 3));
    }
}

TEST(Stack, KeepsTheFirstClipsSoundAndRefusesMismatchedClips) {
    ScriptEnvironment env;
    env.setVariable("a", ClipRef(std::make_shared<testing::NumberedClip>(3, 111)));
    env.setVariable("b", ClipRef(std::make_shared<testing::NumberedClip>(5, 222)));
    ClipRef out = Evaluate(env, "StackHorizontal(a, b)");
    // The stack keeps a's sound length: three frames of 40 samples each.
    EXPECT_EQ(out->info().numAudioSamples, 3 * 40);
    int16_t samples[2];
    out->getAudio(samples, 119, 2);
    EXPECT_EQ(samples[0], 111);
    // Sample 120 lies past a's end, so it reads as silence instead of b's sound.
    EXPECT_EQ(samples[1], 0);
    // Refused: a different height side by side, a different width one above the other, and a 4x2
    // YV12 blank clip beside a.
    for (const char* call : {"StackHorizontal(a, a.Crop(0, 0, 0, 1))", "StackVertical(a, a.Crop(0, 0, 2, 0))",
                             "StackHorizontal(a, BlankClip(width=4, height=2, pixel_type=\"YV12\"))"}) {
        SCOPED_TRACE(call);
        EXPECT_THROW(Evaluate(env, call), Error);
    }
}

}  // namespace
}  // namespace vcore
