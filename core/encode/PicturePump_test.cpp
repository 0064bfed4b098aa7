/*
 * Checks the frame-rate arithmetic of SourceFrameFor and OutputFrameCount against worked cases,
 * then drives a PicturePump end to end. A test clip is pulled, scaled and converted through
 * next(), and an error thrown inside the clip's getFrame must come back out of next() on the
 * caller's thread.
 */
#include "core/encode/PicturePump.h"

#include "core/encode/TestMedia.h"

#include <gtest/gtest.h>

namespace vcore {
namespace {

TEST(FrameRateConversion, KeepsTheDurationByDroppingOrRepeatingFrames) {
    struct Case { int sourceFrames; AVRational out; double limit; int64_t expectedFrames; };
    // The source is always 250 frames at 25 fps, ten seconds. At 30000/1001 that is 299.7 output
    // frames, expected as 300. A limit of 4 s at 25 fps gives 100, 2 s at 29.97 gives 60, and a
    // single source frame still yields one output frame.
    for (auto c : {Case{250, {25, 1}, 0, 250}, Case{250, {30000, 1001}, 0, 300}, Case{250, {15, 1}, 0, 150},
                   Case{250, {24000, 1001}, 0, 240}, Case{250, {25, 1}, 4, 100}, Case{250, {30000, 1001}, 2, 60},
                   Case{1, {10, 1}, 0, 1}})
        EXPECT_EQ(OutputFrameCount(c.sourceFrames, {25, 1}, c.out, c.limit), c.expectedFrames)
            << c.sourceFrames << " at " << c.out.num << "/" << c.out.den << " limit " << c.limit;

    // 25 -> 29.97: every source frame used, about one in six shown twice; 25 -> 15: frames skipped.
    std::vector<int64_t> up, down;
    for (int k = 0; k < 12; ++k) up.push_back(SourceFrameFor(k, {25, 1}, {30000, 1001}, 100));
    for (int k = 0; k < 6; ++k) down.push_back(SourceFrameFor(k, {25, 1}, {15, 1}, 100));
    // Traced by round(k * 25 * 1001 / 30000), k = 3 gives 2.50 and k = 4 gives 3.34, so both show
    // frame 3. Going down to 15 fps, k = 1 gives 1.67, so frame 1 is skipped.
    EXPECT_EQ(up, (std::vector<int64_t>{0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 8, 9}));
    EXPECT_EQ(down, (std::vector<int64_t>{0, 2, 3, 5, 7, 8}));
    EXPECT_EQ(SourceFrameFor(1000, {25, 1}, {30, 1}, 100), 99);  // never past the clip's end
}

TEST(PicturePump, RequestsEveryFrameOnceInOrderAndConvertsThem) {
    auto clip = std::make_shared<test::TestClip>(test::TestClipShape{.width = 64, .height = 48, .pixelType = PixelType::RGB32, .frames = 30});
    VideoPlan plan;
    plan.width = 32;
    plan.height = 24;
    plan.pixelFormat = AV_PIX_FMT_YUV420P;
    plan.frameRate = {25, 1};
    {
        PicturePump pump(clip, plan, 30, {25, 1});
        int64_t expected = 0;
        while (AVFrame* f = pump.next()) {
            EXPECT_EQ(f->pts, expected++);
            EXPECT_EQ(f->width, 32);
            EXPECT_EQ(f->format, AV_PIX_FMT_YUV420P);
            av_frame_free(&f);
        }
        EXPECT_EQ(expected, 30);
    }
    std::vector<int> order(30);
    for (int k = 0; k < 30; ++k) order[k] = k;
    EXPECT_EQ(clip->requestedFrames(), order);
}

TEST(PicturePump, AClipFailureReachesTheEncoderSide) {
    struct FailingClip : test::TestClip {
        using TestClip::TestClip;
        FrameRef getFrame(int n) override {
            if (n == 3) throw Error("frame 3 is broken");
            return TestClip::getFrame(n);
        }
    };
    auto clip = std::make_shared<FailingClip>(test::TestClipShape{.width = 32, .height = 32, .frames = 10});
    VideoPlan plan;
    plan.width = 32;
    plan.height = 32;
    PicturePump pump(clip, plan, 10, {25, 1});
    int received = 0;
    try {
        while (AVFrame* f = pump.next()) {
            ++received;
            av_frame_free(&f);
        }
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "frame 3 is broken");
    }
    // Frames 0 to 2 arrive before frame 3 throws, and the call after them rethrows the clip's own
    // error.
    EXPECT_EQ(received, 3);
}

}  // namespace
}  // namespace vcore
