// Trim, Loop, the splices, BlankClip, AudioDub, AssumeFPS, SSRC, MergeChannels and GetChannel:
// which source frame and which source sample ends up where.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "core/filters/testdata/TestClips.h"

namespace vcore {
namespace {

using testing::Evaluate;
using testing::NumberedClip;

// src has 100 numbered frames and 40 samples per frame, so frame f owns samples f*40 to f*40+39.
// Each test reads back which source frame and sample landed where.
class AudioTimeline : public ::testing::Test {
protected:
    void SetUp() override { env.setVariable("src", ClipRef(std::make_shared<NumberedClip>(100))); }

    ClipRef clip(const std::string& script) { return Evaluate(env, script); }

    std::vector<int> frames(const ClipRef& c) {
        std::vector<int> out;
        for (int n = 0; n < c->info().numFrames; ++n) out.push_back(NumberedClip::SourceFrameOf(*c->getFrame(n)));
        return out;
    }
    std::vector<int16_t> samples(const ClipRef& c, int64_t start, int64_t count) {
        // The buffer is sized for int16 samples, so this is only used on Int16 clips.
        std::vector<int16_t> out(size_t(count) * c->info().channels);
        c->getAudio(out.data(), start, count);
        return out;
    }
    // The expected audio: source sample numbers, -1 for silence.
    void expectAudio(const ClipRef& c, const std::vector<int64_t>& sourceSamples) {
        // The length is checked first. Comparison stops at the first mismatch so one shift does
        // not report every later sample.
        ASSERT_EQ(c->info().numAudioSamples, int64_t(sourceSamples.size()));
        auto got = samples(c, 0, int64_t(sourceSamples.size()));
        for (size_t i = 0; i < got.size(); ++i) {
            // A -1 entry expects 0, the value of silence.
            int16_t want = sourceSamples[i] < 0 ? 0 : NumberedClip::SampleAt(sourceSamples[i]);
            if (got[i] != want) {
                ADD_FAILURE() << "sample " << i << " is " << got[i] << ", expected " << want;
                return;
            }
        }
    }
    // Range is half-open: Range(120, 160) is the 40 samples of frame 3.
    static std::vector<int64_t> Range(int64_t from, int64_t to) {
        std::vector<int64_t> r;
        for (int64_t s = from; s < to; ++s) r.push_back(s);
        return r;
    }
    static std::vector<int64_t> Join(std::initializer_list<std::vector<int64_t>> parts) {
        std::vector<int64_t> r;
        for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
        return r;
    }

    ScriptEnvironment env;
};

TEST_F(AudioTimeline, TrimRanges) {
    struct Case {
        const char* script;
        int first, count;
    };
    // A negative last frame is a count (5, -3 gives 3 frames), and 0 means to the end. Frames past
    // the end clamp to 99. A last before the first gives the single first frame, and a negative
    // first clamps to 0.
    const Case cases[] = {
        {"Trim(src, 10, 19)", 10, 10}, {"Trim(src, 5, -3)", 5, 3},  {"Trim(src, 0, 0)", 0, 100},
        {"Trim(src, 200, 0)", 99, 1},  {"Trim(src, 7, 3)", 7, 1},   {"Trim(src, -5, 2)", 0, 3},
        {"src.Trim(98, 1000)", 98, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ClipRef t = clip(c.script);
        std::vector<int> want;
        for (int i = 0; i < c.count; ++i) want.push_back(c.first + i);
        EXPECT_EQ(frames(t), want);
        expectAudio(t, Range(c.first * 40, (c.first + c.count) * 40));
    }
}

TEST_F(AudioTimeline, TrimPadsAudioPastTheSourceWithSilence) {
    // The dubbed sound covers frames 0 to 4 (200 samples). Frames 3 to 6 need 160, so samples 120
    // to 199 are followed by 80 of silence, or stop at 80 with pad_audio=false.
    ClipRef t = clip("AudioDub(src, Trim(src, 0, 4))\nTrim(3, 6)");
    EXPECT_EQ(t->info().numAudioSamples, 160);
    expectAudio(t, Join({Range(120, 200), std::vector<int64_t>(80, -1)}));
    EXPECT_EQ(clip("AudioDub(src, Trim(src, 0, 4))\nTrim(3, 6, pad_audio=false)")->info().numAudioSamples, 80);
}

TEST_F(AudioTimeline, LoopRepeatsFramesAndAudio) {
    ClipRef still = clip("Loop(Trim(src, 3, 3), 5)");
    EXPECT_EQ(frames(still), std::vector<int>(5, 3));
    expectAudio(still, Join({Range(120, 160), Range(120, 160), Range(120, 160), Range(120, 160), Range(120, 160)}));

    // Frames 2 to 4 play three times: 10 + 2*3 = 16 frames, and their samples 80 to 199 repeat
    // with them.
    ClipRef middle = clip("Loop(Trim(src, 0, 9), 3, 2, 4)");
    EXPECT_EQ(frames(middle), (std::vector<int>{0, 1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 5, 6, 7, 8, 9}));
    expectAudio(middle, Join({Range(0, 80), Range(80, 200), Range(80, 200), Range(80, 200), Range(200, 400)}));

    EXPECT_EQ(clip("Loop(Trim(src, 0, 0), 0)")->info().numFrames, 0);
    // A count of 0 over a range removes frames 2 to 4, leaving 7.
    EXPECT_EQ(clip("Loop(Trim(src, 0, 9), 0, 2, 4)")->info().numFrames, 7);
    EXPECT_EQ(clip("Loop(Trim(src, 0, 9), 1)")->info().numFrames, 10);
    EXPECT_EQ(clip("Loop(src)")->info().numFrames, 10000000);
}

TEST_F(AudioTimeline, SplicesPlaceTheSecondClipsAudio) {
    // Two frames of video with one frame of audio, then one frame.
    env.setVariable("short", clip("AudioDub(Trim(src, 0, 1), Trim(src, 20, 20))"));
    env.setVariable("one", clip("Trim(src, 10, 10)"));

    // With + the second clip's sound follows the first's sound directly. With ++ the first sound
    // is padded with 40 silent samples to its 80-sample picture length first.
    ClipRef unaligned = clip("short + one");
    EXPECT_EQ(frames(unaligned), (std::vector<int>{0, 1, 10}));
    expectAudio(unaligned, Join({Range(800, 840), Range(400, 440)}));

    ClipRef aligned = clip("short ++ one");
    EXPECT_EQ(frames(aligned), (std::vector<int>{0, 1, 10}));
    expectAudio(aligned, Join({Range(800, 840), std::vector<int64_t>(40, -1), Range(400, 440)}));

    // A chain built one clip a line, as the image script does, keeps every part in order.
    ClipRef chain = clip("c = one\nc = c + Trim(src, 11, 11)\nc = c + Trim(src, 12, 13)\nc = c + Loop(one, 0)\nc + one");
    EXPECT_EQ(frames(chain), (std::vector<int>{10, 11, 12, 13, 10}));
    expectAudio(chain, Join({Range(400, 560), Range(400, 440)}));
}

TEST_F(AudioTimeline, SpliceOfIntAndFloatAudioIsFloat) {
    // SSRC at src's own 1000 Hz leaves the samples in place but makes them float, which turns the
    // whole splice to float with int samples scaled by 1/32768.
    ClipRef mixed = clip("Trim(src, 0, 0) + SSRC(Trim(src, 1, 1), 1000)");
    ASSERT_EQ(mixed->info().sampleType, SampleType::Float);
    std::vector<float> out(80);
    mixed->getAudio(out.data(), 0, 80);
    EXPECT_FLOAT_EQ(out[5], NumberedClip::SampleAt(5) / 32768.0f);
    EXPECT_FLOAT_EQ(out[45], NumberedClip::SampleAt(45) / 32768.0f);
}

TEST_F(AudioTimeline, BlankClipProperties) {
    // 25 frames at 25 fps is one second, so 48000 samples.
    ClipRef b = clip("BlankClip(length=25, fps=25, audio_rate=48000, stereo=true)");
    EXPECT_EQ(b->info().numAudioSamples, 48000);
    EXPECT_EQ(b->info().channels, 2);
    EXPECT_EQ(b->info().sampleType, SampleType::Int16);
    EXPECT_EQ(clip("BlankClip(10)")->info().numFrames, 10);
    EXPECT_EQ(clip("BlankClip(src)")->info().width, 4);
    EXPECT_EQ(clip("BlankClip(src, length=3)")->info().numFrames, 3);
    EXPECT_FALSE(clip("BlankClip(audio_rate=0)")->info().hasAudio());
    EXPECT_NEAR(clip("BlankClip(fps=29.97)")->info().fps(), 29.97, 1e-5);
    EXPECT_EQ(clip("BlankClip(fps=24)")->info().fpsDen, 1u);
    EXPECT_EQ(clip("BlankClip(length=0)")->info().numFrames, 0);
    // In the packed bytes, byte 2 is red and byte 3 is alpha, taken from the high byte 0x80 of the
    // color.
    FrameRef red = clip("BlankClip(color=$80FF0000)")->getFrame(0);
    EXPECT_EQ(red->data(0)[2], 255);
    EXPECT_EQ(red->data(0)[3], 0x80);
    FrameRef black = clip("BlankClip(pixel_type=\"YV12\")")->getFrame(0);
    // YV12 black is luma 16 with neutral chroma 128.
    EXPECT_EQ(black->data(0)[0], 16);
    EXPECT_EQ(black->data(1)[0], 128);
}

// A show builds several blank clips per slide for their silence alone, so the picture is
// painted on first use; two threads asking at once get the one picture, fully painted.
TEST_F(AudioTimeline, BlankClipPaintsOnePictureOnFirstUse) {
    // color_yuv gives Y 0x50, U 0x80 and V 0x90, checked in the three planes below.
    ClipRef blank = clip("BlankClip(length=50, width=64, height=32, pixel_type=\"YV12\", color_yuv=$508090)");
    FrameRef first, second;
    std::thread a([&] { first = blank->getFrame(3); });
    std::thread b([&] { second = blank->getFrame(40); });
    a.join();
    b.join();
    ASSERT_TRUE(first && second);
    // Both threads must receive the same frame object, not two paintings.
    EXPECT_EQ(first.get(), second.get());
    // This is the last luma pixel (column 63, row 31), so the whole plane was painted.
    EXPECT_EQ(first->data(0)[63 + 31 * first->pitch(0)], 0x50);
    EXPECT_EQ(first->data(1)[0], 0x80);
    EXPECT_EQ(first->data(2)[first->rowSize(2) - 1], 0x90);
    EXPECT_EQ(clip("BlankClip(length=5, audio_rate=0)")->getFrame(0)->width(), 640);
}

TEST_F(AudioTimeline, AudioDubAndAssumeFps) {
    // Here the first clip has no sound, so it supplies the picture and src the sound.
    EXPECT_EQ(clip("AudioDub(BlankClip(audio_rate=0, length=5), src)")->info().numFrames, 5);
    // The clip with video supplies the picture whichever place it stands in.
    EXPECT_EQ(clip("AudioDub(src, BlankClip(audio_rate=0, length=5))")->info().numFrames, 5);
    try {
        clip("AudioDub(BlankClip(audio_rate=0), BlankClip(audio_rate=0))");
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("need an audio and a video track"), std::string::npos);
    }
    // 48000 Hz at 30000/1001 changed to 25/1 with sync_audio gives 48000*25*1001/30000 = 40040.
    ClipRef ntsc = clip("AssumeFPS(BlankClip(audio_rate=48000), 30000, 1001)\nAssumeFPS(25, 1, true)");
    EXPECT_EQ(ntsc->info().fpsNum, 25u);
    EXPECT_EQ(ntsc->info().audioRate, 40040);
    EXPECT_EQ(clip("AssumeFPS(src, 50, 2)")->info().fpsNum, 25u);
    EXPECT_EQ(clip("AssumeFPS(src, 12.5)")->info().fpsDen, 2u);
    EXPECT_EQ(clip("AssumeFPS(src, \"ntsc_film\")")->info().fpsNum, 24000u);
}

TEST_F(AudioTimeline, SSRCResamplesToFloat) {
    env.setVariable("dc", ClipRef(std::make_shared<NumberedClip>(10, 16384)));
    // A constant of 16384 is half of full scale, so the float output stays near 0.5. 400 samples
    // at 1000 Hz become 800 at 2000 Hz.
    ClipRef up = clip("SSRC(dc, 2000)");
    EXPECT_EQ(up->info().audioRate, 2000);
    EXPECT_EQ(up->info().numAudioSamples, 800);
    EXPECT_EQ(clip("SSRC(dc, 3)")->info().numAudioSamples, 2);  // ceil(400 * 3 / 1000)
    std::vector<float> out(200);
    up->getAudio(out.data(), 300, 200);
    for (float v : out) ASSERT_NEAR(v, 0.5f, 0.01f);
    std::vector<float> tail(10);
    up->getAudio(tail.data(), 900, 10);  // past the end
    for (float v : tail) EXPECT_EQ(v, 0.0f);
    // Across the end: the filter's ringing must not leak past the last sample.
    std::vector<float> across(20);
    // Samples 790 to 799 are inside the clip. Samples 800 to 809 lie past its end and must be
    // exact zeros.
    up->getAudio(across.data(), 790, 20);
    EXPECT_NEAR(across[0], 0.5f, 0.1f);
    for (int i = 10; i < 20; ++i) EXPECT_EQ(across[i], 0.0f) << i;
}

TEST_F(AudioTimeline, ChannelsMergeAndPick) {
    // Channels 2, 1 and 2 of the merged clip all carry src's samples. With three channels, index 4
    // is the second channel of sample 8.
    ClipRef three = clip("MergeChannels(src, src)\nGetChannel(2, 1, 2)");
    EXPECT_EQ(three->info().channels, 3);
    auto s = samples(three, 7, 2);
    EXPECT_EQ(s[0], NumberedClip::SampleAt(7));
    EXPECT_EQ(s[4], NumberedClip::SampleAt(8));
    const std::pair<const char*, const char*> errors[] = {
        {"GetChannel(src, 0)", "There are no channels below 1!"},
        {"GetChannel(src, 2)", "Attempted to request a channel that didn't exist!"},
        {"MergeChannels(src, SSRC(src, 2000))", "sample rates"},
    };
    // Messages are matched by substring, so added context around them does not fail the test.
    for (const auto& [script, message] : errors) {
        try {
            clip(script);
            ADD_FAILURE() << script;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST_F(AudioTimeline, ZeroFrameClipsPassThroughEveryFilter) {
    const char* scripts[] = {
        "Trim(z, 0, 0)", "Loop(z, 3)", "z + z", "z ++ Trim(src, 0, 0)", "LanczosResize(z, 8, 8)", "ConvertToYV12(z)",
        "ConvertToRGB32(ConvertToYV12(z))", "ShowAlpha(z)", "Overlay(Trim(src, 0, 3), z, mask=ShowAlpha(z))",
        "ImageWriter(z, \"/nonexistent/x\")", "AudioDub(z, src)", "SSRC(z, 2000)", "AssumeFPS(z, 30)",
        "GetChannel(z, 1)", "MergeChannels(z, z)",
    };
    // z is a clip with no frames at all.
    env.setVariable("z", clip("Loop(Trim(src, 0, 0), 0)"));
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        ClipRef c = clip(script);
        for (int n = 0; n < c->info().numFrames; ++n) c->getFrame(n);
        // At least one byte per sample keeps the buffer non-empty. Ten samples are read even from
        // a clip with none, so reads past the end are exercised.
        std::vector<uint8_t> bytes(size_t(10) * std::max(c->info().bytesPerAudioSample(), 1));
        if (c->info().hasAudio()) c->getAudio(bytes.data(), 0, 10);
    }
}

}  // namespace
}  // namespace vcore
