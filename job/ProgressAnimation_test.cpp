#include "job/ProgressAnimation.h"

#include <gtest/gtest.h>

#include "job/Worker_test_support.h"

namespace velora {
namespace {

using namespace std::chrono_literals;
using testing::EventLog;
using testing::RecordingWindow;

TEST(ProgressAnimation, CountsUpInTensAndWrapsAfterHundred) {
    EventLog log;
    RecordingWindow window(log);
    std::atomic<int> busy{1}, stage{1};
    // Stop from inside the loop after the twelfth step, so the sequence does not depend on timing.
    window.onPosition = [&](int count) {
        if (count == 12) busy = 0;
    };
    AnimateProgress(window, busy, stage, 1ms);

    // The end is not the animation's to draw: a failed making must not show 100.
    const std::vector<int> expected{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 10, 20};
    EXPECT_EQ(window.Positions(), expected);
    const std::vector<std::string> texts = window.Texts();
    ASSERT_EQ(texts.size(), 12u);
    for (const std::string& text : texts) EXPECT_EQ(text, kPreparingImageText);
}

TEST(ProgressAnimation, TextFollowsTheStageAndAnUnknownStageKeepsTheLastText) {
    EventLog log;
    RecordingWindow window(log);
    std::atomic<int> busy{1}, stage{0};
    // Stage per step: idle (nothing shown yet), making, idle again, preview, making.
    const int stages[] = {0, 2, 0, 3, 2};
    window.onPosition = [&](int count) {
        if (count <= 5) stage = stages[count - 1];
        if (count == 5) busy = 0;
    };
    AnimateProgress(window, busy, stage, 1ms);

    const std::vector<std::string> expected{"", kMakingSlideShowText, kMakingSlideShowText, kPreparingImageText,
                                            kMakingSlideShowText};
    EXPECT_EQ(window.Texts(), expected);
}

TEST(ProgressAnimation, AThreadThatFindsNothingBusyDrawsNothing) {
    EventLog log;
    RecordingWindow window(log);
    std::atomic<int> busy{0}, stage{2};
    ProgressAnimation animation;
    animation.Start(window, busy, stage, 100ms);
    animation.Join();
    EXPECT_TRUE(window.Positions().empty());
    EXPECT_TRUE(window.Texts().empty());
}

TEST(ProgressAnimation, RunsAtTheRealPeriodUntilBusyDrops) {
    EventLog log;
    RecordingWindow window(log);
    std::atomic<int> busy{1}, stage{1};
    ProgressAnimation animation;
    const auto start = std::chrono::steady_clock::now();
    animation.Start(window, busy, stage, 100ms);
    std::this_thread::sleep_for(350ms);
    busy = 0;
    animation.Join();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::vector<int> positions = window.Positions();
    // Started at once, one step per 100 ms (a loaded machine may lose a step, never gain one).
    ASSERT_GE(positions.size(), 1u);
    EXPECT_LE(positions.size(), 5u);
    EXPECT_EQ(positions.front(), 10);
    EXPECT_LT(elapsed, 1s);
}

}  // namespace
}  // namespace velora
