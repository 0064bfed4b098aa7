/*
 * Tests the frame-to-sample arithmetic and the FrameProducer's delivery order, limits, bounded
 * lookahead and error stop. They use a clip that encodes each frame number and sample position in
 * its output and records which threads call it and how many calls overlap.
 */
#include "core/player/FrameProducer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>

namespace vplay {
namespace {

using namespace std::chrono_literals;

// A clip whose frames carry their number in the first byte and whose sound carries each
// sample's position, so that order, gaps and overlaps show. It also records who called it.
class NumberedClip : public vcore::Clip {
public:
    // The sound length uses the same formula as AudioSpanOfFrame, so all spans fit exactly. The
    // audio is two-channel 16-bit.
    NumberedClip(int frames, int audioRate, uint32_t fpsNum = 25, uint32_t fpsDen = 1) {
        info_.width = 8;
        info_.height = 8;
        info_.pixelType = vcore::PixelType::Y8;
        info_.numFrames = frames;
        info_.fpsNum = fpsNum;
        info_.fpsDen = fpsDen;
        if (audioRate) {
            info_.audioRate = audioRate;
            info_.channels = 2;
            info_.sampleType = vcore::SampleType::Int16;
            info_.numAudioSamples = int64_t(frames) * audioRate * fpsDen / fpsNum;
        }
    }
    const vcore::VideoInfo& info() const override { return info_; }
    vcore::FrameRef getFrame(int n) override {
        noteCaller();
        // The throw comes before the count, so framesMade counts only frames that were actually
        // made.
        if (n == failAt) throw vcore::Error("Picture: cannot read \"missing.jpg\"");
        ++framesMade;
        auto frame = std::make_shared<vcore::Frame>(info_.width, info_.height, info_.pixelType);
        frame->data(0)[0] = uint8_t(n);
        return frame;
    }
    void getAudio(void* buffer, int64_t start, int64_t count) override {
        noteCaller();
        auto* out = static_cast<int16_t*>(buffer);
        // Both interleaved channels carry the sample position modulo 30000.
        for (int64_t i = 0; i < count; ++i) out[2 * i] = out[2 * i + 1] = int16_t((start + i) % 30000);
    }

    int failAt = -1;
    std::atomic<int> framesMade{0};
    std::set<std::thread::id> callers;
    std::atomic<int> callsAtOnce{0};
    std::atomic<int> mostCallsAtOnce{0};

private:
    // Counts the calls in progress on entry and keeps the highest count seen. Overlapping calls
    // from two threads would push mostCallsAtOnce above 1.
    void noteCaller() {
        const int atOnce = ++callsAtOnce;
        mostCallsAtOnce = std::max(mostCallsAtOnce.load(), atOnce);
        {
            std::lock_guard lock(callersMutex_);
            callers.insert(std::this_thread::get_id());
        }
        --callsAtOnce;
    }
    std::mutex callersMutex_;
    vcore::VideoInfo info_;
};

TEST(AudioSpanOfFrame, SpansJoinWithoutGapAtEveryRate) {
    struct Case {
        uint32_t fpsNum, fpsDen;
        int audioRate;
    };
    // The cases include the non-integer rate 30000/1001, where frame spans cannot all be the same
    // length.
    const Case cases[] = {{25, 1, 48000}, {25, 1, 44100}, {30000, 1001, 48000}, {24, 1, 22050}, {15, 1, 8000}};
    for (const Case& c : cases) {
        vcore::VideoInfo info;
        info.fpsNum = c.fpsNum;
        info.fpsDen = c.fpsDen;
        info.audioRate = c.audioRate;
        int64_t next = 0;
        for (int n = 0; n < 3000; ++n) {
            const AudioSpan span = AudioSpanOfFrame(info, n);
            // Each span has to start exactly where the previous one ended.
            ASSERT_EQ(span.start, next) << c.fpsNum << "/" << c.fpsDen << " frame " << n;
            next = span.start + span.count;
        }
        // 3000 frames of sound, to the sample, whatever the rounding of single frames.
        EXPECT_EQ(next, int64_t(3000) * c.audioRate * c.fpsDen / c.fpsNum);
    }
    vcore::VideoInfo pal;
    pal.audioRate = 48000;
    // With the frame rate left unset, the fallback of 25 applies: 10 * 48000 / 25 = 19200, and one
    // frame is 1920 samples.
    EXPECT_EQ(AudioSpanOfFrame(pal, 10).start, 19200);
    EXPECT_EQ(AudioSpanOfFrame(pal, 10).count, 1920);
}

TEST(FrameProducer, DeliversFramesInOrderWithTheirSoundFromOneOtherThread) {
    auto clip = std::make_shared<NumberedClip>(30, 48000, 30000, 1001);
    std::vector<int16_t> sound;
    {
        // A capacity of 4 against 30 frames makes the producer block and resume many times.
        FrameProducer producer(clip, 30, true, 4);
        int expected = 0;
        for (PlayItem item; producer.next(item); ++expected) {
            ASSERT_EQ(item.index, expected);
            EXPECT_EQ(item.frame->data(0)[0], expected);
            const auto* samples = reinterpret_cast<const int16_t*>(item.audio.data());
            // audio.size() / 2 is the number of int16 values across both channels.
            sound.insert(sound.end(), samples, samples + item.audio.size() / 2);
        }
        EXPECT_EQ(expected, 30);
        EXPECT_TRUE(producer.error().empty());
    }
    // 30 * 48000 * 1001 / 30000 = 48048 samples per channel, which makes 96096 interleaved values.
    ASSERT_EQ(sound.size(), size_t(2 * (30 * 48000 * 1001 / 30000)));
    // Interleaved value i belongs to sample i / 2, so any gap or overlap between frames would show
    // here.
    for (size_t i = 0; i < sound.size(); ++i) ASSERT_EQ(sound[i], int16_t((i / 2) % 30000)) << "sample " << i;
    // Exactly one thread called the clip, and it was not the test's thread.
    EXPECT_EQ(clip->callers.size(), 1u);
    EXPECT_EQ(clip->callers.count(std::this_thread::get_id()), 0u);
    // The clip was never entered by two calls at once.
    EXPECT_EQ(clip->mostCallsAtOnce.load(), 1);
}

TEST(FrameProducer, ProducesOnlyWhatWasAskedAndTheClipHas) {
    struct Case {
        int clipFrames, asked, audioRate;
        bool withAudio;
        int expectedFrames;
        bool expectSound;
    };
    // Fields in order: clip length, frames asked for, audio rate (0 for none), whether sound is
    // wanted, the expected frame count, and whether sound is expected.
    const Case cases[] = {
        {50, 12, 48000, true, 12, true},   // a frame limit shorter than the clip
        {5, 12, 48000, true, 5, true},     // a clip shorter than the limit
        {10, 10, 48000, false, 10, false}, // --no-audio: the sound is not even asked for
        {10, 10, 0, true, 10, false},      // a clip without sound
        {0, 10, 0, true, 0, false},        // an empty clip
    };
    for (const Case& c : cases) {
        auto clip = std::make_shared<NumberedClip>(c.clipFrames, c.audioRate);
        FrameProducer producer(clip, c.asked, c.withAudio);
        int frames = 0;
        bool sound = false;
        for (PlayItem item; producer.next(item); ++frames) sound = sound || !item.audio.empty();
        EXPECT_EQ(frames, c.expectedFrames) << c.clipFrames << " asked " << c.asked;
        EXPECT_EQ(sound, c.expectSound) << c.clipFrames << " asked " << c.asked;
        // The clip was asked for no frame beyond the clamped count.
        EXPECT_EQ(clip->framesMade.load(), c.expectedFrames);
    }
}

TEST(FrameProducer, StaysABoundedDistanceAheadOfTheDisplay) {
    auto clip = std::make_shared<NumberedClip>(1000, 0);
    FrameProducer producer(clip, 1000, false, 3);
    // The sleep gives the thread time to fill all 3 slots and then block.
    std::this_thread::sleep_for(200ms);
    // Three waiting, none more: the display has taken nothing yet.
    EXPECT_EQ(clip->framesMade.load(), 3);
    PlayItem item;
    ASSERT_EQ(producer.tryNext(item), FrameProducer::Poll::Item);
    EXPECT_EQ(item.index, 0);
    std::this_thread::sleep_for(100ms);
    // Taking one item frees one slot, so exactly one more frame gets made.
    EXPECT_EQ(clip->framesMade.load(), 4);
    // Leaving with frames still to come stops the thread rather than draining the clip.
}

TEST(FrameProducer, AFailingFrameEndsProductionWithTheClipsMessage) {
    auto clip = std::make_shared<NumberedClip>(10, 0);
    clip->failAt = 3;
    FrameProducer producer(clip, 10, false);
    std::vector<int> delivered;
    for (PlayItem item; producer.next(item);) delivered.push_back(item.index);
    EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2}));
    // The producer prefixes the clip's message with the number of the failing frame.
    EXPECT_EQ(producer.error(), "frame 3: Picture: cannot read \"missing.jpg\"");
    PlayItem item;
    // After an error the producer reports End, not NotYet.
    EXPECT_EQ(producer.tryNext(item), FrameProducer::Poll::End);
}

}  // namespace
}  // namespace vplay
