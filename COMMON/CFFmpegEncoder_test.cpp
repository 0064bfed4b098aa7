/*
 * Drives CFFmpegEncoder with a recording process runner and a clock the test controls. It checks
 * the exact parameter text of each pass, how output numbers are drawn and drawn again so that no
 * earlier video is written over, the debug log's lines, and what Initialize requires. The clock
 * decides the drawn number, so SecondDrawing searches for a second that yields a wanted number.
 */
#include "COMMON/CFFmpegEncode.h"

#include <gtest/gtest.h>

#include "COMMON/TestFolder_test_support.h"
#include "COMMON/DebugLog.h"
#include "COMMON/RecordingProcessRunner_test_support.h"

namespace velora {
namespace {

using testing::FreshTestFolder;
using testing::RecordingProcessRunner;
using testing::Touch;

void IgnoreProgress(int32_t, void*) {}

// The AVI family's defaults: divx, mp3, 23.97, 1150 kbit/s, 352 X 240, 4:3, 112 kbit/s.
MakeJob AviJob(const std::string& outputFolder) {
    MakeJob job{};
    // totalSeconds 11 makes the final encode run for 14 seconds, 3 of them slack.
    job.totalSeconds = 11;
    job.formatFamily = 1;
    job.variant = 1;
    CopyField(job.videoCodec, "divx");
    CopyField(job.audioCodec, "libmp3lame");
    job.videoBitrate = 1150;
    job.frameRate = 23.97;
    CopyField(job.aspect, "4:3");
    job.width = 352;
    job.height = 240;
    job.audioBitrate = 112;
    job.sampleRate = 44100;
    job.channels = 2;
    job.volume = 256;
    // The output path starts as the folder; the final encode replaces it with the output file's
    // path, as the tests check.
    CopyField(job.outputPath, outputFolder.c_str());
    return job;
}

// A second whose draw, for a folder with no videos in it, is the wanted number.
long long SecondDrawing(int wanted, const MakeJob& job) {
    // Tries seconds from 0 upward until the draw gives the wanted number; the folder must hold no
    // videos for the answer to stay true.
    for (long long second = 0;; ++second)
        if (OutputNumberDraw([second] { return second; }).DrawSeeded(job) == wanted) return second;
}

class CFFmpegEncoderTest : public ::testing::Test {
protected:
    CFFmpegEncoder Encoder(long long second = 1700000000) {
        // The clock adds extraSeconds at each draw, so a test can move time after the encoder is
        // built.
        CFFmpegEncoder encoder(runner, OutputNumberDraw([this, second] { return second + extraSeconds; }));
        // Initialize reads no kind; it needs only the progress callback.
        EncoderInit init{1, IgnoreProgress, nullptr, 0, "/opt/velora/"};
        EXPECT_EQ(encoder.Initialize(&init), 1);
        return encoder;
    }

    RecordingProcessRunner runner;
    long long extraSeconds = 0;
};

TEST_F(CFFmpegEncoderTest, FramePassRendersTheImageScriptIntoTheWorkFolder) {
    MakeJob job = AviJob("/Out/");
    CFFmpegEncoder encoder = Encoder(SecondDrawing(123, job));
    encoder.workFolder = "/Out/velora";
    ASSERT_EQ(encoder.RunFramePass(&job), 1);
    EXPECT_EQ(encoder.outputNumber, 123);
    // The two spaces before -y come from one separator followed by the " -y " piece.
    EXPECT_EQ(encoder.arguments, "velora-conversion-core -i \"/Out/velora/velora.avs\"  -y \"/Out/velora/123.mpg\"");
    ASSERT_EQ(runner.requests.size(), 1u);
    EXPECT_EQ(runner.requests[0].program, "/opt/velora/vcore.exe");
    // The core reports its progress into the work folder; the logged parameter text stays as built.
    EXPECT_EQ(runner.requests[0].parameters, encoder.arguments + " -progress \"/Out/velora/vcore.progress\"");
    EXPECT_EQ(runner.requests[0].workingFolder, "/Out/velora");
    // The core's log goes into the work folder as well.
    EXPECT_EQ(runner.requests[0].logFile, "/Out/velora/vcore.log");
}

TEST_F(CFFmpegEncoderTest, FinalEncodeCommandLines) {
    // The output file is reserved before the core runs, so the folder is a real one.
    const std::string out = FreshTestFolder("common").string() + "/";
    // 11 seconds of slides plus 3 of slack.
    const std::string slack = " -t 14";
    // 1150 kbit/s becomes -b 1150000 and 112 kbit/s becomes -ab 112000; the sample rate is written
    // with two decimals, and the output keeps the number 123.
    const std::string tail =
        "  -b 1150000 -s 352x240 -r 23.97 -aspect 4:3  -ab 112000 -ac 2 -ar 44100.00 -vol 256"
        " -vcodec  mpeg4 -vtag divx  -acodec libmp3lame -y \"" + out + "123.avi\"";
    const std::string withoutMusic = "velora-conversion-core -i \"" + out + "velora/velora.avs\" " + slack;
    const std::string withMusic = "velora-conversion-core -i \"/music/my song.mp3\" -i \"" + out + "velora/velora.avs\" " + slack;
    struct Case {
        const char* music;
        MusicPlay play;
        std::string expected;
    };
    // The four MusicPlay values act as fade-in and fade-out in tenths of a second, looping and the
    // earlier ending. For example, {10, 35, 0, 0} gives -afadeout 3.5 -afadein 1 and no -aloop.
    const Case cases[] = {
        // Without music the music's choices say nothing.
        {"", kDefaultMusicPlay, withoutMusic + tail},
        {"", {5, 30, 1, 0}, withoutMusic + tail},
        // A new show: the sound stops with the last picture after a 2 s fade-out.
        {"/music/my song.mp3", kDefaultMusicPlay, withMusic + " -aend_with_video -afadeout 2" + tail},
        {"/music/my song.mp3", {5, 0, 1, 0}, withMusic + " -aend_with_video -afadein 0.5 -aloop" + tail},
        {"/music/my song.mp3", {10, 35, 0, 0}, withMusic + " -aend_with_video -afadeout 3.5 -afadein 1" + tail},
        // The earlier ending: the music runs into the slack and is never faded out.
        {"/music/my song.mp3", {0, 20, 0, 1}, withMusic + tail},
        {"/music/my song.mp3", {0, 20, 1, 1}, withMusic + " -aloop" + tail},
    };
    for (const Case& c : cases) {
        runner.requests.clear();
        MakeJob job = AviJob(out);
        CopyField(job.musicPath, c.music);
        job.music = c.play;
        CFFmpegEncoder encoder = Encoder();
        encoder.workFolder = out + "velora";
        // 123 is free in the fresh folder, so the reservation keeps it rather than drawing again.
        encoder.outputNumber = 123;
        ASSERT_EQ(encoder.RunFinalEncode(&job), 1);
        EXPECT_EQ(encoder.arguments, c.expected);
        EXPECT_EQ(std::string(job.outputPath), out + "123.avi");
        ASSERT_EQ(runner.requests.size(), 1u);
        EXPECT_EQ(runner.requests[0].parameters, c.expected + " -progress \"" + out + "velora/vcore.progress\"");
        EXPECT_EQ(runner.requests[0].workingFolder, out + "velora");
        // Nothing was written into the reservation: the next case may take the number again.
        encoder.DiscardOutput();
    }
}

TEST_F(CFFmpegEncoderTest, FinalEncodeThatCannotBeBuiltRunsNothing) {
    struct Case {
        int family;
        int variant;
    };
    // Families 0 and 10, and variant 2 of family 6, cannot be built, so each final encode fails
    // before any run.
    const Case cases[] = {{0, 0}, {10, 0}, {6, 2}};
    for (const Case& c : cases) {
        MakeJob job = AviJob("/Out/");
        job.formatFamily = c.family;
        job.variant = c.variant;
        CFFmpegEncoder encoder = Encoder();
        encoder.workFolder = "/Out/velora";
        EXPECT_EQ(encoder.RunFinalEncode(&job), 0) << "family " << c.family;
    }
    EXPECT_TRUE(runner.requests.empty());
}

TEST_F(CFFmpegEncoderTest, PassesNeedAJob) {
    CFFmpegEncoder encoder = Encoder();
    EXPECT_EQ(encoder.RunFramePass(nullptr), 0);
    EXPECT_EQ(encoder.RunFinalEncode(nullptr), 0);
    EXPECT_EQ(encoder.AppendFamilyArguments(nullptr), 0);
    EXPECT_EQ(encoder.WriteImageScript(nullptr), 0);
    EXPECT_TRUE(runner.requests.empty());
}

TEST_F(CFFmpegEncoderTest, TwoMakingsInOneSecondDoNotOverwriteTheFirstVideo) {
    const auto folder = FreshTestFolder("common");
    MakeJob job = AviJob(folder.string() + "/");
    CFFmpegEncoder encoder = Encoder();
    encoder.workFolder = (folder / "velora").string();
    // The clock does not move between the two makings.
    ASSERT_EQ(encoder.RunFramePass(&job), 1);
    ASSERT_EQ(encoder.RunFinalEncode(&job), 1);
    const std::string first = job.outputPath;
    // Stands for the video the core would write, since the recording runner writes nothing.
    Touch(first);  // what the conversion core would have written

    MakeJob again = AviJob(folder.string() + "/");
    ASSERT_EQ(encoder.RunFramePass(&again), 1);
    // The second final encode finds the first output taken and reserves another number, leaving
    // the first video's content as it was.
    ASSERT_EQ(encoder.RunFinalEncode(&again), 1);
    EXPECT_NE(std::string(again.outputPath), first);
    EXPECT_EQ(testing::ReadText(first), "earlier video");
}

TEST_F(CFFmpegEncoderTest, NumberTakenAfterTheFramePassIsDrawnAgain) {
    const auto folder = FreshTestFolder("common");
    MakeJob job = AviJob(folder.string() + "/");
    CFFmpegEncoder encoder = Encoder();
    encoder.workFolder = (folder / "velora").string();
    ASSERT_EQ(encoder.RunFramePass(&job), 1);
    const int drawn = encoder.outputNumber;
    // Takes the drawn number after the frame pass, so the final encode has to draw again.
    Touch(folder / (std::to_string(drawn) + ".avi"));
    ASSERT_EQ(encoder.RunFinalEncode(&job), 1);
    EXPECT_NE(encoder.outputNumber, drawn);
    EXPECT_EQ(std::string(job.outputPath), (folder / (std::to_string(encoder.outputNumber) + ".avi")).string());
}

TEST_F(CFFmpegEncoderTest, EachFramePassDrawsAfresh) {
    MakeJob job = AviJob("/Out/");
    CFFmpegEncoder encoder = Encoder();
    encoder.workFolder = "/Out/velora";
    encoder.RunFramePass(&job);
    const int first = encoder.outputNumber;
    // One second later, the draw gives another number.
    extraSeconds = 1;
    encoder.RunFramePass(&job);
    EXPECT_NE(encoder.outputNumber, first);
}

TEST_F(CFFmpegEncoderTest, LogsTheCommandLines) {
    const auto folder = FreshTestFolder("common");
    // Opens velora.dbg in the folder; the encoder's log lines go there.
    ASSERT_TRUE(DebugLogOpen(folder.string() + "/"));
    // The output file is reserved in a folder that exists.
    const std::string out = folder.string() + "/";
    MakeJob job = AviJob(out);
    CFFmpegEncoder encoder = Encoder(SecondDrawing(123, job));
    encoder.workFolder = out + "velora";
    encoder.RunFramePass(&job);
    encoder.RunFinalEncode(&job);
    DebugLogClose();
    const std::string log = testing::ReadText(folder / "velora.dbg");
    // Each line is the core's path followed directly by the text from its first -i, without the
    // marker. The frame pass writes its own newline; the final encode writes none.
    EXPECT_EQ(log,
              "/opt/velora/vcore.exe-i \"" + out + "velora/velora.avs\"  -y \"" + out + "velora/123.mpg\"\n"
              "/opt/velora/vcore.exe-i \"" + out + "velora/velora.avs\"  -t 14  -b 1150000 -s 352x240 -r 23.97 -aspect 4:3"
              "  -ab 112000 -ac 2 -ar 44100.00 -vol 256 -vcodec  mpeg4 -vtag divx  -acodec libmp3lame"
              " -y \"" + out + "123.avi\"");
}

TEST_F(CFFmpegEncoderTest, InitializeNeedsAProgressCallback) {
    CFFmpegEncoder encoder(runner);
    EncoderInit init{0, nullptr, nullptr, 0, "/opt/velora/"};
    // A null init or a null callback fails and leaves the defaults: an empty programFolder and
    // useScriptSource 1.
    EXPECT_EQ(encoder.Initialize(nullptr), 0);
    EXPECT_EQ(encoder.Initialize(&init), 0);
    EXPECT_STREQ(encoder.programFolder, "");
    EXPECT_EQ(encoder.useScriptSource, 1);

    int user = 0;
    init = {0, IgnoreProgress, &user, 0, "/opt/velora/"};
    EXPECT_EQ(encoder.Initialize(&init), 1);
    EXPECT_STREQ(encoder.programFolder, "/opt/velora/");
    EXPECT_EQ(encoder.useScriptSource, 0);
    EXPECT_EQ(encoder.callbackUser, &user);
    // SetScriptSource changes the flag at any time and always answers 1.
    EXPECT_EQ(encoder.SetScriptSource(1), 1);
    EXPECT_EQ(encoder.useScriptSource, 1);
}

}  // namespace
}  // namespace velora
