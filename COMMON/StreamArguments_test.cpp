/*
 * Tests the stream-argument builders by comparing whole strings. Each case sets only the job
 * fields one Append function reads and gives the exact text it must add, spaces and two-decimal
 * rates included.
 */
#include "COMMON/StreamArguments.h"

#include <gtest/gtest.h>

namespace velora {
namespace {

// Only the fields AppendVideoArguments reads are set; the rest stay zero from
// value-initialisation.
MakeJob VideoJob(int bitrate, int width, int height, double frameRate, const char* aspect) {
    MakeJob job{};
    job.videoBitrate = bitrate;
    job.width = width;
    job.height = height;
    job.frameRate = frameRate;
    CopyField(job.aspect, aspect);
    return job;
}

TEST(AppendVideoArguments, WritesBitsPerSecondSizeRateAndAspect) {
    struct Case {
        MakeJob job;
        const char* expected;
    };
    const Case cases[] = {
        {VideoJob(1200, 640, 480, 25, "4:3"), " -b 1200000 -s 640x480 -r 25.00 -aspect 4:3 "},
        {VideoJob(1150, 352, 240, 29.97, "16:9"), " -b 1150000 -s 352x240 -r 29.97 -aspect 16:9 "},
        {VideoJob(128, 80, 60, 23.97, ""), " -b 128000 -s 80x60 -r 23.97 "},
        {VideoJob(9000, 1920, 1080, 10, "1:1"), " -b 9000000 -s 1920x1080 -r 10.00 -aspect 1:1 "},
    };
    for (const Case& c : cases) {
        // Starting from "before" shows that the function appends to the string rather than
        // replacing it.
        std::string arguments = "before";
        EXPECT_EQ(AppendVideoArguments(arguments, &c.job), 1);
        EXPECT_EQ(arguments, std::string("before") + c.expected);
    }
}

MakeJob AudioJob(double bitrate, const char* codec, int channels, double sampleRate) {
    MakeJob job{};
    job.audioBitrate = bitrate;
    CopyField(job.audioCodec, codec);
    job.channels = channels;
    job.sampleRate = sampleRate;
    return job;
}

// 96.9 kilobits becomes 96000, because the rate is truncated, not rounded. The fractional form
// needs the exact codec name, so amr_nb falls back to whole bits and 12.2 becomes 12000.
TEST(AppendAudioArguments, WritesRateChannelsAndSampleRate) {
    struct Case {
        MakeJob job;
        const char* expected;
    };
    const Case cases[] = {
        {AudioJob(128, "libmp3lame", 2, 44100), " -ab 128000 -ac 2 -ar 44100.00"},
        {AudioJob(12.2, "libamr_nb", 1, 8000), " -ab 12.20k  -ac 1 -ar 8000.00"},
        {AudioJob(96.9, "libfaac", 2, 44100), " -ab 96000 -ac 2 -ar 44100.00"},
        {AudioJob(12.2, "amr_nb", 1, 8000), " -ab 12000 -ac 1 -ar 8000.00"},  // only the library name counts
        {AudioJob(56, "", 2, 11025), " -ab 56000 -ac 2 -ar 11025.00"},
    };
    for (const Case& c : cases) {
        std::string arguments;
        EXPECT_EQ(AppendAudioArguments(arguments, &c.job), 1);
        EXPECT_EQ(arguments, c.expected);
    }
}

TEST(AppendAudioArguments, WritesOnlyTheMetadataThatIsThere) {
    MakeJob job = AudioJob(128, "libmp3lame", 2, 44100);
    CopyField(job.author, "Ann Lee");
    CopyField(job.comment, "say \"cheese\"");
    std::string arguments;
    AppendAudioArguments(arguments, &job);
    EXPECT_EQ(arguments, " -ab 128000 -ac 2 -ar 44100.00 -author \"Ann Lee\" -comment \"say \\\"cheese\\\"\"");
}

// With a null job neither function writes anything, not even its leading space.
TEST(StreamArguments, NeedAJob) {
    std::string arguments;
    EXPECT_EQ(AppendVideoArguments(arguments, nullptr), 0);
    EXPECT_EQ(AppendAudioArguments(arguments, nullptr), 0);
    EXPECT_EQ(arguments, "");
}

// Each volume, including 0 and 768, appears after -vol exactly as stored.
TEST(AppendVolumeArgument, PassesTheSliderPositionUnchanged) {
    for (int volume : {0, 256, 768}) {
        MakeJob job{};
        job.volume = volume;
        std::string arguments;
        AppendVolumeArgument(arguments, job);
        EXPECT_EQ(arguments, " -vol " + std::to_string(volume));
    }
}

}  // namespace
}  // namespace velora
