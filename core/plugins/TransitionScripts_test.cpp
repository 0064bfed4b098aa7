// The transition scripts, imported as the composition scripts import them: through the script
// engine, with at, bt and ft set and the plugin libraries loaded by LoadPlugin. The fourteen of
// the cycle move pictures; the ones a slide can name are judged by pixels in
// NamedTransitions_test.cpp, and all keep the same length, size and sound here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avs/ScriptEnvironment.h"
#include "core/plugins/TestClips.h"

namespace vcore::plugins {
namespace {

const char* const kTransitionScripts[] = {
    "InCenter.avs", "OutCenter.avs", "OutEast.avs", "InEast.avs",  "InNE.avs",     "OutNE.avs", "OutNorth.avs",
    "InNorth.avs",  "InSouth.avs",   "OutSouth.avs", "OutWest.avs", "InWest.avs",  "InSW.avs",  "OutSE.avs",
};

const char* const kNamedTransitionScripts[] = {
    "Dissolve.avs", "FadeBlack.avs", "WipeLeft.avs", "WipeRight.avs", "WipeUp.avs",
    "WipeDown.avs", "PushLeft.avs",  "PushRight.avs", "PushUp.avs",  "PushDown.avs",
};

constexpr int kWidth = 96, kHeight = 64;

constexpr uint8_t kOutgoingU = 90, kIncomingU = 170;

// Share of the frame that shows the picture with chroma u.
double ShareShowing(const Frame& f, uint8_t u) {
    int hits = 0;
    for (int y = 0; y < f.planeHeight(1); ++y)
        for (int x = 0; x < f.rowSize(1); ++x) hits += testing::PixelAt(f, 1, x, y) == u;
    return double(hits) / (f.rowSize(1) * f.planeHeight(1));
}

// Share of luma samples equal in both frames.
double Sameness(const Frame& a, const Frame& b) {
    int same = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) same += testing::PixelAt(a, 0, x, y) == testing::PixelAt(b, 0, x, y);
    return double(same) / (a.width() * a.height());
}

class TransitionScriptsTest : public ::testing::Test {
protected:
    ClipRef Run(const std::string& script, int frames) {
        env_ = std::make_shared<ScriptEnvironment>();
        env_->evaluateText("LoadPlugin(\"" VELORA_BIN_DIR "/TransAll.dll\")\nLoadPlugin(\"" VELORA_BIN_DIR "/zoom.dll\")",
                           "setup");
        env_->setVariable("at", at_);
        env_->setVariable("bt", bt_);
        env_->setVariable("ft", frames);
        const Value result = env_->runFile(std::string(VELORA_BIN_DIR) + "/plugin/" + script);
        EXPECT_TRUE(IsClip(result)) << script;
        return IsClip(result) ? std::get<ClipRef>(result) : nullptr;
    }
    std::shared_ptr<ScriptEnvironment> env_;
    ClipRef at_ = std::make_shared<testing::PatternClip>(kWidth, kHeight, 25, 1, kOutgoingU, 48000);
    ClipRef bt_ = std::make_shared<testing::PatternClip>(kWidth, kHeight, 25, 4, kIncomingU, 48000);
};

TEST_F(TransitionScriptsTest, EachGoesFromTheOutgoingToTheIncomingPicture) {
    for (const char* script : kTransitionScripts) {
        SCOPED_TRACE(script);
        ClipRef c = Run(script, 25);
        ASSERT_TRUE(c);
        ASSERT_EQ(c->info().numFrames, 25);
        EXPECT_EQ(c->info().width, kWidth);
        EXPECT_EQ(c->info().pixelType, PixelType::YV12);
        EXPECT_GT(ShareShowing(*c->getFrame(0), kOutgoingU), 0.85);
        EXPECT_GT(ShareShowing(*c->getFrame(24), kIncomingU), 0.85);
        // Inside the transition both pictures are seen (corner and centre moves cover areas
        // that grow with the square of the way), and nothing else.
        for (int n : {6, 12, 18}) {
            FrameRef f = c->getFrame(n);
            const double outgoing = ShareShowing(*f, kOutgoingU), incoming = ShareShowing(*f, kIncomingU);
            EXPECT_GT(outgoing, 0.03) << n;
            EXPECT_GT(incoming, 0.03) << n;
            EXPECT_NEAR(outgoing + incoming, 1.0, 0.02) << n;
        }
    }
}

TEST_F(TransitionScriptsTest, MiddleFramesDifferFromEachOther) {
    std::vector<FrameRef> middles;
    for (const char* script : kTransitionScripts) middles.push_back(Run(script, 25)->getFrame(12));
    for (size_t i = 0; i < middles.size(); ++i)
        for (size_t j = i + 1; j < middles.size(); ++j)
            EXPECT_LT(Sameness(*middles[i], *middles[j]), 0.9) << kTransitionScripts[i] << " vs " << kTransitionScripts[j];
}

TEST_F(TransitionScriptsTest, ZeroFramesGiveAnEmptyClipAndOneFrameWorks) {
    for (const char* script : kTransitionScripts) {
        SCOPED_TRACE(script);
        EXPECT_EQ(Run(script, 0)->info().numFrames, 0);
        ClipRef single = Run(script, 1);
        ASSERT_EQ(single->info().numFrames, 1);
        EXPECT_NE(single->getFrame(0), nullptr);
    }
}

TEST_F(TransitionScriptsTest, SoundIsTheStillsSilentStereo) {
    for (const char* script : kTransitionScripts) {
        ClipRef c = Run(script, 10);
        EXPECT_EQ(c->info().audioRate, 48000) << script;
        EXPECT_EQ(c->info().channels, 2) << script;
        EXPECT_EQ(c->info().numAudioSamples, 10 * 48000 / 25) << script;
    }
}

// The stills handed over are one frame (at) and four frames (bt) long, as stills of any length
// may be: the transition still has ft frames of the stills' size and format, with sound.
TEST_F(TransitionScriptsTest, NamedTransitionsHaveTheirLengthSizeFormatAndSound) {
    for (const char* script : kNamedTransitionScripts) {
        for (int frames : {0, 1, 2, 25}) {
            SCOPED_TRACE(std::string(script) + " over " + std::to_string(frames));
            ClipRef c = Run(script, frames);
            ASSERT_TRUE(c);
            ASSERT_EQ(c->info().numFrames, frames);
            EXPECT_EQ(c->info().width, kWidth);
            EXPECT_EQ(c->info().height, kHeight);
            EXPECT_EQ(c->info().pixelType, PixelType::YV12);
            EXPECT_EQ(c->info().audioRate, 48000);
            EXPECT_EQ(c->info().channels, 2);
            EXPECT_EQ(c->info().numAudioSamples, frames * 48000 / 25);
            if (frames == 0) continue;
            // The stills' sound passes, not the silence of the blank clips the scripts draw with.
            std::vector<float> sound(size_t(c->info().numAudioSamples) * 2);
            c->getAudio(sound.data(), 0, c->info().numAudioSamples);
            EXPECT_FLOAT_EQ(sound.back(), 0.25f);
            for (int n = 0; n < frames; ++n) ASSERT_NE(c->getFrame(n), nullptr);
        }
    }
}

}  // namespace
}  // namespace vcore::plugins
