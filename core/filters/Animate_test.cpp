// Animate: arguments moving in a straight line from frame to frame, through built-in and
// script functions.
#include <gtest/gtest.h>

#include <vector>

#include "core/filters/testdata/GradientClip.h"
#include "core/filters/testdata/TestClips.h"

namespace vcore {
namespace {

using testing::Evaluate;

struct MotionCase {
    const char* call;
    std::vector<int> values;  // per frame: the crop's left edge, or the level made
    bool level = false;
};

TEST(Animate, ArgumentsMoveFromTheStartToTheEndFrame) {
    const MotionCase cases[] = {
        // Before start_frame the start arguments hold, after end_frame the end ones.
        {"Animate(g, 2, 6, \"Crop\", 0, 0, 4, 0, 4, 0, 4, 0)", {0, 0, 0, 1, 2, 3, 4, 4}},
        // Ints are rounded to the nearest: 6 * 1/3 = 2, 6 * 2/3 = 4, 3 * 1/2 rounds up.
        {"Animate(g, -1, 2, \"Crop\", 0, 0, 2, 0, 6, 0, 2, 0)", {2, 4, 6, 6, 6, 6, 6, 6}},
        {"Animate(g, 0, 2, \"Crop\", 0, 0, 2, 0, 3, 0, 2, 0)", {0, 2, 3, 3, 3, 3, 3, 3}},
        // A script function, with a float that moves exactly.
        {"function Level(clip c, float v) { return BlankClip(c, width=2, color=Int(v)) }\n"
         "Animate(g, 0, 7, \"Level\", 0.0, 70.0)",
         {0, 10, 20, 30, 40, 50, 60, 70},
         true},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.call);
        ScriptEnvironment env;
        env.setVariable("g", ClipRef(std::make_shared<testing::GradientClip>(8, 2, PixelType::RGB32, 8)));
        ClipRef out = Evaluate(env, c.call);
        ASSERT_EQ(out->info().numFrames, 8);
        for (int n = 0; n < 8; ++n) {
            FrameRef f = out->getFrame(n);
            if (c.level) {
                EXPECT_EQ(f->data(0)[0], c.values[n]) << "frame " << n;
            } else {
                // Byte 0 of the crop is the blue of source column `left`.
                EXPECT_EQ(f->data(0)[0], testing::GradientValue(0, 4 * c.values[n], 0, n)) << "frame " << n;
            }
        }
    }
}

TEST(Animate, KeepsTheSoundOfTheStartCall) {
    ScriptEnvironment env;
    env.setVariable("a", ClipRef(std::make_shared<testing::NumberedClip>(4, 555)));
    ClipRef out = Evaluate(env, "Animate(a, 0, 3, \"Crop\", 0, 0, 2, 0, 2, 0, 2, 0)");
    ASSERT_EQ(out->info().numAudioSamples, 160);
    int16_t s = 0;
    out->getAudio(&s, 150, 1);
    EXPECT_EQ(s, 555);
}

TEST(Animate, RefusesUnevenArgumentsAndChangingSizes) {
    for (const char* call : {"Animate(g, 0, 4, \"Crop\", 0, 0, 4, 0, 4, 0, 4)",
                             "Animate(g, 0, 4, \"Crop\", 0, 0, 4, 0, 4, 0, \"4\", 0)",
                             "Animate(g, 0, 4, \"Crop\", 0, 0, 4, 0, 0, 0, 8, 0)",
                             "Animate(g, 4, 0, \"Crop\", 0, 0, 4, 0, 4, 0, 4, 0)",
                             "Animate(g, 0, 4, \"NoSuchFilter\", 1, 2)"}) {
        SCOPED_TRACE(call);
        ScriptEnvironment env;
        env.setVariable("g", ClipRef(std::make_shared<testing::GradientClip>(8, 2, PixelType::RGB32, 8)));
        EXPECT_THROW(Evaluate(env, call), Error);
    }
}

}  // namespace
}  // namespace vcore
