/*
 * Tests TransMove on small flat clips whose luma values tell the under and over pictures apart. It
 * checks which quadrants the moving picture covers halfway for every side in both directions, and
 * that the first and last frames lean toward the starting and final pictures with no frame being
 * wholly either. It also checks that length and sound follow the requested frame count, which
 * inputs are refused, and that packed RGB pixels move as whole groups.
 */
#include "core/plugins/MoveTransition.h"

#include <gtest/gtest.h>

#include "core/plugins/TestClips.h"

namespace vcore::plugins {
namespace {

using testing::FlatClip;
using testing::PixelAt;

// The two luma values are far apart, so any sample read from a result shows which clip it came
// from.
constexpr uint8_t kUnder = 50, kOver = 200;

// Builds a square YV12 clip with luma y and neutral chroma. The default size of 16 puts the
// quadrant centres at 4 and 12.
ClipRef Flat16(uint8_t y, int frames = 5, int audioRate = 0, int size = 16) {
    return std::make_shared<FlatClip>(size, size, PixelType::YV12, frames, testing::Flat{{y, 128, 128, 0}}, audioRate);
}

// Which quadrants the moving picture covers in the middle frame of a three-frame transition
// (half of the way, whichever way it moves).
struct MiddleCase {
    const char* side;
    bool topLeft, topRight, bottomLeft, bottomRight;
};

// Entering from a side and leaving toward it cover the same half at the midpoint, so one table
// serves both directions. Corners cover one quadrant, and the lowercase "sw" checks that side
// names ignore case.
constexpr MiddleCase kMiddleCases[] = {
    {"East", false, true, false, true},  {"West", true, false, true, false}, {"North", true, true, false, false},
    {"South", false, false, true, true}, {"NE", false, true, false, false},  {"NW", true, false, false, false},
    {"SE", false, false, false, true},   {"sw", false, false, true, false},
};

TEST(MoveTransition, MiddleFrameCoversHalfTheWayFromTheSide) {
    for (const MiddleCase& c : kMiddleCases)
        for (bool entering : {true, false}) {
            SCOPED_TRACE(c.side);
            SCOPED_TRACE(entering ? "entering" : "leaving");
            MoveTransition move(Flat16(kUnder), Flat16(kOver), 3, c.side, entering);
            // With three frames, frame 1 is the middle one. The probe points (4,4), (12,4), (4,12)
            // and (12,12) are the centres of the four quadrants.
            FrameRef middle = move.getFrame(1);
            EXPECT_EQ(PixelAt(*middle, 0, 4, 4), c.topLeft ? kOver : kUnder);
            EXPECT_EQ(PixelAt(*middle, 0, 12, 4), c.topRight ? kOver : kUnder);
            EXPECT_EQ(PixelAt(*middle, 0, 4, 12), c.bottomLeft ? kOver : kUnder);
            EXPECT_EQ(PixelAt(*middle, 0, 12, 12), c.bottomRight ? kOver : kUnder);
        }
}

// Returns the fraction of luma samples exactly equal to value; chroma is not looked at.
double ShareOf(const Frame& f, uint8_t value) {
    int hits = 0;
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) hits += PixelAt(f, 0, x, y) == value;
    return double(hits) / (f.width() * f.height());
}

TEST(MoveTransition, StartsNearTheStartingPictureAndEndsNearTheFinalOne) {
    const int frames = 15;
    for (const char* side : {"East", "NE", "North", "SW"}) {
        SCOPED_TRACE(side);
        // Entering: `over` arrives, so the picture goes from under to over.
        MoveTransition in(Flat16(kUnder, frames, 0, 64), Flat16(kOver, frames, 0, 64), frames, side, true);
        EXPECT_GT(ShareOf(*in.getFrame(0), kUnder), 0.8);
        EXPECT_GT(ShareOf(*in.getFrame(frames - 1), kOver), 0.8);
        // Leaving: `over` departs, so the picture goes from over to under.
        MoveTransition out(Flat16(kUnder, frames, 0, 64), Flat16(kOver, frames, 0, 64), frames, side, false);
        EXPECT_GT(ShareOf(*out.getFrame(0), kOver), 0.8);
        EXPECT_GT(ShareOf(*out.getFrame(frames - 1), kUnder), 0.8);
        // No frame of the transition is either still unchanged.
        for (int n = 0; n < frames; ++n) {
            // A share strictly between 0 and 1 means both pictures are on screen in every frame,
            // so no transition frame matches either still.
            const double share = ShareOf(*in.getFrame(n), kOver);
            EXPECT_GT(share, 0.0) << n;
            EXPECT_LT(share, 1.0) << n;
        }
    }
}

TEST(MoveTransition, LengthAndSoundFollowTheRequestedFrames) {
    MoveTransition move(Flat16(kUnder, 2, 48000), Flat16(kOver, 2, 48000), 10, "East", true);
    EXPECT_EQ(move.info().numFrames, 10);
    // The expected count is 10 frames at 48000 / 25 = 1920 samples each, which is 19200, even
    // though each input clip has only 2 frames.
    EXPECT_EQ(move.info().numAudioSamples, 10 * 48000 / 25);
    EXPECT_EQ(move.info().audioRate, 48000);
    // Frames past the end of a short still hold its last frame instead of failing.
    EXPECT_EQ(PixelAt(*move.getFrame(9), 0, 8, 8), kOver);
    float samples[8] = {};
    // Four samples starting two before the end, with two channels each, fill all eight floats.
    // samples[0] lies inside the transition, while samples[7] is the second channel of the fourth
    // sample, which is past the end.
    move.getAudio(samples, move.info().numAudioSamples - 2, 4);
    EXPECT_FLOAT_EQ(samples[0], 0.25f);   // the under clip's sound
    EXPECT_FLOAT_EQ(samples[7], 0.0f);    // past the transition's end: silence

    // An empty still leaves the other picture alone on screen.
    MoveTransition fromNothing(Flat16(kUnder, 0), Flat16(kOver), 4, "East", true);
    EXPECT_EQ(PixelAt(*fromNothing.getFrame(1), 0, 2, 2), kOver);
    EXPECT_EQ(PixelAt(*fromNothing.getFrame(1), 0, 14, 14), kOver);
    // With both stills empty, construction throws, unlike the case above where only one still is
    // empty.
    EXPECT_THROW(MoveTransition(Flat16(kUnder, 0), Flat16(kOver, 0), 4, "East", true), Error);

    MoveTransition empty(Flat16(kUnder), Flat16(kOver), 0, "West", false);
    EXPECT_EQ(empty.info().numFrames, 0);
    EXPECT_EQ(empty.info().numAudioSamples, 0);
}

TEST(MoveTransition, RejectsWhatItCannotDraw) {
    auto rgb = std::make_shared<FlatClip>(16, 16, PixelType::RGB32, 5, testing::Flat{{1, 2, 3, 4}});
    auto wide = std::make_shared<FlatClip>(32, 16, PixelType::YV12, 5, testing::Flat{{1, 2, 3, 4}});
    // One case per refusal: an unknown side name, a pixel type that differs from under's, a width
    // that differs, and a negative frame count.
    EXPECT_THROW(MoveTransition(Flat16(kUnder), Flat16(kOver), 5, "Up", true), Error);
    EXPECT_THROW(MoveTransition(Flat16(kUnder), rgb, 5, "East", true), Error);
    EXPECT_THROW(MoveTransition(Flat16(kUnder), wide, 5, "East", true), Error);
    EXPECT_THROW(MoveTransition(Flat16(kUnder), Flat16(kOver), -1, "East", true), Error);
}

TEST(MoveTransition, PacksRgbPixelsWhole) {
    auto under = std::make_shared<FlatClip>(16, 16, PixelType::RGB32, 3, testing::Flat{{10, 20, 30, 40}});
    auto over = std::make_shared<FlatClip>(16, 16, PixelType::RGB32, 3, testing::Flat{{110, 120, 130, 140}});
    MoveTransition move(under, over, 3, "West", true);
    FrameRef middle = move.getFrame(1);
    // Row 4 is read at pixel columns 4 and 12, at four bytes a pixel. Entering from the West, the
    // over picture covers the left half at the midpoint, and each pixel must hold all four bytes
    // of one source pixel.
    const uint8_t* left = middle->data(0) + 4 * middle->pitch(0) + 4 * 4;
    const uint8_t* right = middle->data(0) + 4 * middle->pitch(0) + 12 * 4;
    EXPECT_EQ(std::vector<uint8_t>(left, left + 4), (std::vector<uint8_t>{110, 120, 130, 140}));
    EXPECT_EQ(std::vector<uint8_t>(right, right + 4), (std::vector<uint8_t>{10, 20, 30, 40}));
}

}  // namespace
}  // namespace vcore::plugins
