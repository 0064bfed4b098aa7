// Dissolve and the fades built on it: which frames blend, by how much, and the sound's
// cross-fade.
#include <gtest/gtest.h>

#include <vector>

#include "core/filters/testdata/GradientClip.h"
#include "core/filters/testdata/TestClips.h"

namespace vcore {
namespace {

using testing::Evaluate;

// Blue of each frame of an RGB32 clip (pixel 0,0).
std::vector<int> Blues(const ClipRef& clip) {
    std::vector<int> blues;
    for (int n = 0; n < clip->info().numFrames; ++n) blues.push_back(clip->getFrame(n)->data(0)[0]);
    return blues;
}

constexpr const char* kFlatClips =
    "dark = BlankClip(length=4, width=4, height=2, color=$000000)\n"
    "light = BlankClip(length=4, width=4, height=2, color=$0000C8)\n";

struct BlendCase {
    const char* call;
    std::vector<int> blues;
};

TEST(Dissolve, OverlapFrameKOfNCarriesKPlusOneOverNPlusOneOfTheSecondClip) {
    const BlendCase cases[] = {
        {"Dissolve(dark, light, 3)", {0, 50, 100, 150, 200}},
        {"Dissolve(dark, light, 1)", {0, 0, 0, 100, 200, 200, 200}},
        {"Dissolve(dark, light, 0)", {0, 0, 0, 0, 200, 200, 200, 200}},
        // An overlap past a clip's length blends over the whole shorter clip.
        {"Dissolve(dark, light, 9)", {40, 80, 120, 160}},
        // More clips dissolve one after the other with the same overlap.
        {"Dissolve(dark, light, dark, 2)", {0, 0, 67, 133, 133, 67, 0, 0}},
        // The fades: the plain forms end (or start) on one frame of the colour.
        {"FadeOut(light, 3)", {200, 150, 100, 50, 0}},
        {"FadeOut0(light, 3)", {200, 150, 100, 50}},
        {"FadeOut2(light, 1)", {200, 200, 200, 100, 0, 0}},
        {"FadeIn(light, 3)", {0, 50, 100, 150, 200}},
        {"FadeIn0(light, 1)", {100, 200, 200, 200}},
        {"FadeIO0(light, 1)", {100, 200, 200, 100}},
        {"FadeIO(light, 1)", {0, 100, 200, 200, 100, 0}},
        {"FadeOut(dark, 1, color=$0000C8)", {0, 0, 0, 100, 200}},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.call);
        ScriptEnvironment env;
        ClipRef out = Evaluate(env, std::string(kFlatClips) + c.call);
        const std::vector<int> blues = Blues(out);
        ASSERT_EQ(blues.size(), c.blues.size());
        for (size_t n = 0; n < blues.size(); ++n) EXPECT_NEAR(blues[n], c.blues[n], 1) << "frame " << n;
    }
}

TEST(Dissolve, BlendsEverySampleOfPlanarFrames) {
    ScriptEnvironment env;
    env.setVariable("g", ClipRef(std::make_shared<testing::GradientClip>(8, 4, PixelType::YV12, 2)));
    ClipRef out = Evaluate(env, "Dissolve(g, BlankClip(g, color_yuv=$FF8000), 2)");
    ASSERT_EQ(out->info().numFrames, 2);
    FrameRef f = out->getFrame(0);  // a third of the way: (2 * gradient + blank) / 3
    const int blank[3] = {255, 128, 0};
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < f->planeHeight(p); ++y)
            for (int x = 0; x < f->rowSize(p); ++x)
                ASSERT_NEAR(testing::SampleAt(*f, p, x, y), (2 * testing::GradientValue(p, x, y, 0) + blank[p]) / 3.0, 1)
                    << p << " " << x << "," << y;
}

TEST(Dissolve, CrossFadesTheSoundOverTheOverlap) {
    ScriptEnvironment env;
    env.setVariable("a", ClipRef(std::make_shared<testing::NumberedClip>(4, 1000)));
    env.setVariable("b", ClipRef(std::make_shared<testing::NumberedClip>(4, 3000)));
    // 40 samples a frame: the overlap is samples 80..159, the second clip's sound ends at 240.
    ClipRef out = Evaluate(env, "Dissolve(a, b, 2)");
    ASSERT_EQ(out->info().numAudioSamples, 240);
    std::vector<int16_t> s(250);
    out->getAudio(s.data(), 0, 250);
    EXPECT_EQ(s[79], 1000);
    EXPECT_NEAR(s[80], 1000 + 2000 / 81.0, 1);
    EXPECT_NEAR(s[119], 2000, 15);
    EXPECT_NEAR(s[159], 3000 - 2000 / 81.0, 1);
    EXPECT_EQ(s[160], 3000);
    EXPECT_EQ(s[239], 3000);
    EXPECT_EQ(s[240], 0);
}

TEST(Dissolve, RefusesClipsThatCannotFollowEachOther) {
    for (const char* call : {"Dissolve(dark, light, -1)", "Dissolve(dark, light.Crop(0, 0, 2, 0), 1)",
                             "Dissolve(dark, BlankClip(light, pixel_type=\"YV12\"), 1)", "FadeOut(dark, -2)"}) {
        SCOPED_TRACE(call);
        ScriptEnvironment env;
        EXPECT_THROW(Evaluate(env, std::string(kFlatClips) + call), Error);
    }
}

}  // namespace
}  // namespace vcore
