// PanZoom on a gradient whose samples are a linear function of their position: the tent
// resampler reproduces a linear ramp exactly inside the picture, so each output sample tells
// which source position it was taken from, to a fraction of a pixel.
#include <gtest/gtest.h>

#include <cmath>

#include "core/filters/ClipSupport.h"
#include "core/filters/testdata/GradientClip.h"
#include "core/filters/testdata/TestClips.h"

namespace vcore {
namespace {

using testing::Evaluate;
using testing::GradientValue;
using testing::SampleAt;

ScriptEnvironment& WithGradient(ScriptEnvironment& env) {
    env.setVariable("g", ClipRef(std::make_shared<testing::GradientClip>(16, 12, PixelType::YV12, 2)));
    return env;
}

// Packed formats too: each of an RGB pixel's bytes is resampled on its own.
TEST(PanZoom, TheWholePictureAtItsOwnSizeIsTheFirstFrameUnchangedInEveryFrame) {
    for (PixelType type : {PixelType::YV12, PixelType::RGB32, PixelType::RGB24}) {
        SCOPED_TRACE(PixelTypeName(type));
        ScriptEnvironment env;
        env.setVariable("g", ClipRef(std::make_shared<testing::GradientClip>(16, 12, type, 2)));
        ClipRef out = Evaluate(env, "PanZoom(g, 3, 1.0, 1.0, 0.5, 0.5, 0.5, 0.5, 16, 12)");
        ASSERT_EQ(out->info().numFrames, 3);
        for (int n = 0; n < 3; ++n) {
            FrameRef f = out->getFrame(n);
            for (int p = 0; p < f->planeCount(); ++p)
                for (int y = 0; y < f->planeHeight(p); ++y)
                    for (int x = 0; x < f->rowSize(p); ++x)
                        ASSERT_EQ(SampleAt(*f, p, x, y), GradientValue(p, x, y, 0)) << n << " " << p << " " << x << "," << y;
        }
    }
}

// A zoom of 2 that pans from the left half to the right half over five frames. The visible
// part starts at `left` source pixels: the eased path puts frames 1 and 3 at 3/16 and 13/16 of
// the way, frame 2 half way. Output pixel x shows source position left + (x + 0.5) / 2 - 0.5.
TEST(PanZoom, PansAlongTheEasedPathAtSubPixelPositions) {
    ScriptEnvironment env;
    ClipRef out = Evaluate(WithGradient(env), "PanZoom(g, 5, 2.0, 2.0, 0.25, 0.5, 0.75, 0.5, 16, 12)");
    const double lefts[] = {0, 1.5, 4, 6.5, 8};
    const double top = 3;   // centred: a half-height window from row 3
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        FrameRef f = out->getFrame(n);
        // Inside the picture (not the edge rows, where the source repeats its edge sample).
        for (int y = 1; y < 11; ++y)
            for (int x = 1; x < 15; ++x) {
                const double u = lefts[n] + (x + 0.5) / 2 - 0.5, v = top + (y + 0.5) / 2 - 0.5;
                EXPECT_NEAR(SampleAt(*f, 0, x, y), 7 * u + 13 * v, 0.51) << x << "," << y;
            }
    }
}

TEST(PanZoom, AViewPastAnEdgeIsMovedBackInsideThePicture) {
    ScriptEnvironment env;
    // Centred on the top-left corner: the view is the top-left quarter.
    FrameRef f = Evaluate(WithGradient(env), "PanZoom(g, 1, 2.0, 2.0, 0.0, 0.0, 0.0, 0.0, 16, 12)")->getFrame(0);
    for (int y = 1; y < 12; ++y)
        for (int x = 1; x < 16; ++x)
            EXPECT_NEAR(SampleAt(*f, 0, x, y), 7 * (x / 2.0 - 0.25) + 13 * (y / 2.0 - 0.25), 0.51) << x << "," << y;
}

TEST(PanZoom, RefusesWhatWouldShowOutsideThePictureOrCannotBeAFrame) {
    const char* calls[] = {
        "PanZoom(g, 10, 0.9, 1.0, 0.5, 0.5, 0.5, 0.5, 16, 12)",   // smaller than the picture
        "PanZoom(g, 10, 1.0, 1.1, 0.5, 1.5, 0.5, 0.5, 16, 12)",   // a centre beyond the edge
        "PanZoom(g, 0, 1.0, 1.1, 0.5, 0.5, 0.5, 0.5, 16, 12)",
        "PanZoom(g, 10, 1.0, 1.1, 0.5, 0.5, 0.5, 0.5, 15, 12)",   // YV12 needs even sides
        "PanZoom(ConvertToYUY2(BlankClip()), 10, 1.0, 1.1, 0.5, 0.5, 0.5, 0.5, 16, 12)",
    };
    for (const char* call : calls) {
        ScriptEnvironment env;
        EXPECT_THROW(Evaluate(WithGradient(env), call), Error) << call;
    }
}

}  // namespace
}  // namespace vcore
