#include "core/player/PlaybackClock.h"

#include <gtest/gtest.h>

namespace vplay {
namespace {

TEST(PlaybackClock, WithoutSoundFollowsTheWallClockFromItsStart) {
    double wall = 1000.0;
    PlaybackClock clock(nullptr, [&] { return wall; });
    clock.start();
    EXPECT_DOUBLE_EQ(clock.now(), 0.0);
    wall += 0.5;
    EXPECT_DOUBLE_EQ(clock.now(), 0.5);
}

TEST(PlaybackClock, ASlowFrameMovesTheClockBackToItButSmallLatenessDoesNot) {
    const double frame = 0.04;
    double wall = 0.0;
    PlaybackClock clock(nullptr, [&] { return wall; });
    clock.start();

    // Frame 1 shown 10 ms late: within a frame, the clock keeps running undisturbed.
    wall = 0.05;
    clock.shown(1 * frame, frame);
    EXPECT_DOUBLE_EQ(clock.now(), 0.05);

    // Frame 2 arrives half a second late: the clock stands at frame 2 again, so frame 3 is due
    // one frame later rather than at once.
    wall = 0.58;
    clock.shown(2 * frame, frame);
    EXPECT_NEAR(clock.now(), 2 * frame, 1e-12);
    wall += frame;
    EXPECT_NEAR(clock.now(), 3 * frame, 1e-12);
}

}  // namespace
}  // namespace vplay
