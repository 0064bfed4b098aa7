/*
 * Checks PlanOutput against whole command lines. Each line is parsed by ParseOptionWords and
 * planned for a fixed source. The tests then compare the chosen encoders, tags, sizes, rates and
 * bit rates, and check that changes reach the note sink. The expected values follow the fitting
 * rules; for example, 320x240 for H.263 becomes 352x288. Several cases expect encoders such as
 * libxvid, libx264 and libmp3lame to be built into the libraries.
 */
#include "core/encode/OutputPlan.h"

#include "core/encode/OptionWords.h"
#include "core/avs/Clip.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vcore {
namespace {

struct Planned {
    OutputPlan plan;
    std::vector<std::string> notes;
};

// Prepends an input so the words parse as a full command line, splits the rest on whitespace and
// collects every note. The default source is 720x576 at 25 fps with 44100 Hz stereo sound.
Planned plan(const std::string& line, SourceShape source = {720, 576, {25, 1}, 44100, 2}) {
    std::istringstream in("-i show.avs " + line);
    std::vector<std::string> args;
    for (std::string w; in >> w;) args.push_back(w);
    Planned p;
    p.plan = PlanOutput(ParseOptionWords(args), source, [&](const std::string& n) { p.notes.push_back(n); });
    return p;
}

TEST(OutputPlan, ClassicLibraryNamesBecomeTodaysEncoders) {
    struct Case { const char* line; const char* video; const char* audio; };
    // The swf case names no video codec, so the container's default gives flv. libfaac resolves to
    // the built-in aac encoder.
    for (auto c : {Case{"-vcodec libxvid -vtag xvid -acodec libmp3lame -y o.avi", "libxvid", "libmp3lame"},
                   Case{"-vcodec mpeg4 -vtag divx -acodec mp2 -y o.avi", "mpeg4", "mp2"},
                   Case{"-vcodec libx264 -acodec libfaac -profile aac_low -y o.mp4", "libx264", "aac"},
                   Case{"-vcodec h263 -acodec libfaac -f 3gp -y o.3gp", "h263", "aac"},
                   Case{"-f swf -acodec libmp3lame -y o.swf", "flv", "libmp3lame"},
                   Case{"-vcodec flv -acodec libmp3lame -y o.flv", "flv", "libmp3lame"}}) {
        Planned p = plan(c.line);
        EXPECT_STREQ(p.plan.video.encoder->name, c.video) << c.line;
        EXPECT_STREQ(p.plan.audio.encoder->name, c.audio) << c.line;
    }
    Planned aac = plan("-acodec libfaac -profile aac_low -y o.mp4");
    EXPECT_TRUE(aac.plan.audio.lowComplexityAac);
    // Every value asked for AMR-NB is one the rules allow, so none changes. With no encoder in the
    // plan, amrNb is the only mark of the codec choice.
    Planned amr = plan("-vcodec h263 -acodec libamr_nb -ab 12.20k -ac 1 -ar 8000.00 -f 3gp -y o.3gp");
    EXPECT_TRUE(amr.plan.audio.amrNb);
    EXPECT_EQ(amr.plan.audio.sampleRate, 8000);
    EXPECT_EQ(amr.plan.audio.channels, 1);
    EXPECT_EQ(amr.plan.audio.bitrate, 12200);
}

TEST(OutputPlan, TagsAskedWithVtagReachTheStream) {
    EXPECT_EQ(plan("-vcodec libxvid -vtag xvid -y o.avi").plan.video.codecTag, MKTAG('x', 'v', 'i', 'd'));
    EXPECT_EQ(plan("-vcodec msmpeg4 -vtag MP43 -y o.avi").plan.video.codecTag, MKTAG('M', 'P', '4', '3'));
    // A tag the container has no entry for is dropped, not written.
    Planned p = plan("-vcodec mpeg4 -vtag WXYZ -y o.avi");
    EXPECT_EQ(p.plan.video.codecTag, 0u);
    EXPECT_FALSE(p.notes.empty());
}

TEST(OutputPlan, CombinationsACodecOrContainerRefusesAreMendedAndLogged) {
    struct Case {
        const char* line;
        int width, height, sampleRate, channels;
        AVCodecID audio;
        int64_t audioBitrate;
    };
    // In the mp2 case at 11025 Hz, the encoder's nearest rate is 16000, which falls under the
    // half-rate table; 56 kbit/s is in that table and stays.
    const Case cases[] = {
        // big-endian PCM has no AVI tag: little-endian keeps the same sound
        {"-vcodec mjpeg -acodec pcm_s16be -s 352x240 -ar 44100 -y o.avi", 352, 240, 44100, 2, AV_CODEC_ID_PCM_S16LE, 128000},
        // H.263 knows five picture sizes only
        {"-vcodec h263 -acodec libfaac -s 192x144 -ar 44100 -f 3gp -y o.3gp", 176, 144, 44100, 2, AV_CODEC_ID_AAC, 128000},
        {"-vcodec h263 -acodec libfaac -s 320x240 -ar 44100 -f 3gp -y o.3gp", 352, 288, 44100, 2, AV_CODEC_ID_AAC, 128000},
        // 4:2:0 needs even sizes
        {"-vcodec mpeg4 -acodec libfaac -s 351x241 -y o.mp4", 350, 240, 44100, 2, AV_CODEC_ID_AAC, 128000},
        // Flash sound and MPEG layer II take fixed rates
        {"-vcodec flv -acodec libmp3lame -ar 48000 -s 320x240 -y o.flv", 320, 240, 44100, 2, AV_CODEC_ID_MP3, 128000},
        {"-vcodec mpeg4 -acodec mp2 -ar 11025 -ab 56000 -s 320x240 -y o.mp4", 320, 240, 16000, 2, AV_CODEC_ID_MP2, 56000},
        {"-vcodec mpeg4 -acodec mp2 -ar 44100 -ab 12.20k -s 320x240 -y o.avi", 320, 240, 44100, 2, AV_CODEC_ID_MP2, 32000},
        {"-target pal-dvd -acodec ac3 -ab 100000 -y o.mpg", 720, 576, 48000, 2, AV_CODEC_ID_AC3, 96000},
        // AAC frames cannot carry more than 6144 bits per channel
        {"-vcodec mpeg4 -acodec libfaac -ar 8000 -ab 320000 -s 320x240 -y o.mp4", 320, 240, 8000, 2, AV_CODEC_ID_AAC, 96000},
    };
    for (const auto& c : cases) {
        Planned p = plan(c.line);
        EXPECT_EQ(p.plan.video.width, c.width) << c.line;
        EXPECT_EQ(p.plan.video.height, c.height) << c.line;
        EXPECT_EQ(p.plan.audio.sampleRate, c.sampleRate) << c.line;
        EXPECT_EQ(p.plan.audio.channels, c.channels) << c.line;
        EXPECT_EQ(p.plan.audio.codecId, c.audio) << c.line;
        EXPECT_EQ(p.plan.audio.bitrate, c.audioBitrate) << c.line;
    }
    // Only the first case is checked for a note: the pcm_s16le substitution is reported.
    EXPECT_FALSE(plan(cases[0].line).notes.empty());
}

TEST(OutputPlan, MpegVideoGetsTheNearestStandardRateAndSampleAspectFollowsTheDisplayAspect) {
    // 15 fps is not among the eight MPEG-1 rates, and 24000/1001 is the nearest. 4:3 at 352x288
    // gives a 12/11 sample aspect, and 16:9 at 720x576 gives 64/45.
    Planned p = plan("-vcodec mpeg1video -r 15.00 -s 352x288 -aspect 4:3 -y o.mpg");
    EXPECT_EQ(av_cmp_q(p.plan.video.frameRate, AVRational{24000, 1001}), 0);
    EXPECT_EQ(av_cmp_q(p.plan.video.sampleAspect, AVRational{12, 11}), 0);
    Planned dvd = plan("-aspect 16:9 -target pal-dvd -y o.mpg");
    EXPECT_EQ(av_cmp_q(dvd.plan.video.sampleAspect, AVRational{64, 45}), 0);
}

TEST(OutputPlan, ContainerDefaultsWhenNoCodecIsNamedAndClearErrorsOtherwise) {
    // The .mpg name alone selects the container, whose defaults are MPEG-1 video and MP2 sound. A
    // source with a zero sample rate gets no audio stream.
    Planned mpg = plan("-y x/123.mpg");
    EXPECT_EQ(mpg.plan.video.encoder->id, AV_CODEC_ID_MPEG1VIDEO);
    EXPECT_EQ(mpg.plan.audio.encoder->id, AV_CODEC_ID_MP2);
    Planned silent = plan("-y x/123.mpg", {720, 576, {25, 1}, 0, 0});
    EXPECT_FALSE(silent.plan.hasAudio);
    // Each throw covers one error path: an unknown codec name, a name no format claims, an unknown
    // -f value, and AMR-NB for a container that refuses it.
    EXPECT_THROW(plan("-vcodec nosuchcodec -y o.avi"), Error);
    EXPECT_THROW(plan("-y o.unknownext"), Error);
    EXPECT_THROW(plan("-f nosuchformat -y o.avi"), Error);
    EXPECT_THROW(plan("-acodec libamr_nb -y o.flv"), Error);  // Flash video has no AMR
}

}  // namespace
}  // namespace vcore
