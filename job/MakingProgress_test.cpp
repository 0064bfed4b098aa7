#include "job/MakingProgress.h"

#include <gtest/gtest.h>

#include <cmath>

#include "job/ProgressAnimation.h"
#include "job/WorkerContext.h"
#include "job/Worker_test_support.h"

namespace velora {
namespace {

using namespace std::chrono_literals;
using testing::EventLog;
using testing::RecordingWindow;

// A making's bar on a clock the test moves.
class MakingProgressTest : public ::testing::Test {
protected:
    MakingProgressTest() { progress.Begin(window, stage); }

    // The pass at `stage` reports percent at `at` seconds after the making began.
    void Reading(int atStage, int percent, double at) {
        stage = atStage;
        now = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(at));
        progress.PassPercent(percent);
    }

    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point now = start;
    EventLog log;
    RecordingWindow window{log};
    std::atomic<int> stage{kStagePreparingImages};
    MakingProgress progress{[this] { return now; }};
};

TEST(ProgressText, PercentAndTimeLeft) {
    struct Case {
        int percent;
        std::optional<std::chrono::seconds> left;
        const char* text;
    };
    const Case cases[] = {
        {42, std::nullopt, "42 percent complete..."},
        {42, 65s, "42 percent complete... 1:05 left"},
        {99, 0s, "99 percent complete... 0:00 left"},
        {7, 3725s, "7 percent complete... 1:02:05 left"},
        {0, 600s, "0 percent complete... 10:00 left"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressText(c.percent, c.left), c.text);
}

// Both passes fill one bar by their weights; the bar never goes back, and a making reaches 100
// only when the worker says the video is there.
TEST_F(MakingProgressTest, PassesFillTheBarByTheirWeightsAndOnlyTheEndReaches100) {
    Reading(kStagePreparingImages, 0, 0.1);
    Reading(kStagePreparingImages, 50, 0.2);
    Reading(kStagePreparingImages, 100, 0.3);
    Reading(kStageMaking, 0, 0.4);     // the same place: nothing new to show
    Reading(kStageMaking, 50, 0.5);
    Reading(kStageMaking, 40, 0.6);    // a late, lower reading
    Reading(kStageIdle, 75, 0.7);      // no pass runs: not a reading of this making
    Reading(kStageMaking, 100, 0.8);   // the core is done; the video is not checked yet
    const std::vector<int> beforeTheEnd = window.Positions();
    const std::vector<int> expected{0, kFramePassShare / 2, kFramePassShare, kFramePassShare + (100 - kFramePassShare) / 2, 99};
    EXPECT_EQ(beforeTheEnd, expected);
    EXPECT_EQ(window.LastText(), "99 percent complete...");

    progress.End(MakingEnd::Made);
    EXPECT_EQ(window.Positions().back(), 100);
    EXPECT_EQ(window.LastText(), kCompleteText);
    // Readings after the end change nothing.
    Reading(kStageMaking, 100, 1.0);
    EXPECT_EQ(window.Positions().size(), expected.size() + 1);
}

TEST_F(MakingProgressTest, AFailedOrStoppedMakingSaysSoAndNeverShows100) {
    for (MakingEnd end : {MakingEnd::Failed, MakingEnd::Stopped}) {
        progress.Begin(window, stage);
        Reading(kStagePreparingImages, 100, 0.5);
        Reading(kStageMaking, 100, 1.0);
        progress.End(end);
        for (int position : window.Positions()) EXPECT_LT(position, 100);
        EXPECT_EQ(window.LastText(), end == MakingEnd::Failed ? kMakingFailedText : kMakingStoppedText);
    }
}

TEST_F(MakingProgressTest, ThePreviewsFramePassIsTheWholeBar) {
    Reading(kStagePreview, 30, 0.5);
    EXPECT_EQ(window.Positions().back(), 30);
}

// The time left comes from the running pass's own pace; in the frame pass the final encode is
// added by the weights, and while a new pass has not run long enough the last estimate counts down.
TEST_F(MakingProgressTest, TimeLeftFollowsThePaceOfTheRunningPass) {
    Reading(kStagePreparingImages, 0, 0);
    Reading(kStagePreparingImages, 20, 1);   // too early for an estimate
    EXPECT_EQ(window.LastText(), ProgressText(kFramePassShare * 20 / 100, std::nullopt));

    // 50 % in 4 s: the pass takes 8 s, 4 s are left of it and the final encode costs
    // 8 s * (100 - share) / share.
    Reading(kStagePreparingImages, 50, 4);
    const double finalEncode = 8.0 * (100 - kFramePassShare) / kFramePassShare;
    const double expectedEnd = 8.0 + finalEncode;
    EXPECT_EQ(window.LastText(), ProgressText(kFramePassShare / 2, std::chrono::seconds(long(std::ceil(expectedEnd - 4)))));

    // The frame pass ends at 9 s; the final encode starts at 10 s and at first the frame pass's
    // last estimate counts down.
    Reading(kStagePreparingImages, 100, 9);
    Reading(kStageMaking, 0, 10);
    const double lastEnd = 9 + 9.0 * (100 - kFramePassShare) / kFramePassShare;
    EXPECT_EQ(window.LastText(), ProgressText(kFramePassShare, std::chrono::seconds(long(std::ceil(lastEnd - 10)))));
    // 25 % of it in 20 s: 60 s are left.
    Reading(kStageMaking, 25, 30);
    EXPECT_EQ(window.LastText(), ProgressText(kFramePassShare + (100 - kFramePassShare) / 4, 60s));
}

// The animation is for a core that reports nothing: its texts show at once, its moving bar only
// after a while without readings, and nothing of it once the core has reported.
TEST_F(MakingProgressTest, TheAnimationDrawsOnlyUntilTheFirstReading) {
    MakingWindow& animation = progress.AnimationWindow();
    animation.SetProgressPosition(10);
    animation.SetProgressText(kPreparingImageText);
    EXPECT_EQ(window.Positions(), std::vector<int>{0});
    EXPECT_EQ(window.LastText(), kPreparingImageText);

    now = start + kSilentCoreAfter;
    animation.SetProgressPosition(30);
    EXPECT_EQ(window.Positions(), (std::vector<int>{0, 30}));

    Reading(kStagePreparingImages, 0, 3);
    animation.SetProgressPosition(40);
    animation.SetProgressText(kMakingSlideShowText);
    EXPECT_EQ(window.Positions(), (std::vector<int>{0, 30, 0}));
    EXPECT_EQ(window.LastText(), "0 percent complete...");
}

}  // namespace
}  // namespace velora
