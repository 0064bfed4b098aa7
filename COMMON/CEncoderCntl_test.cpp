/*
 * Checks the control twice over: first with a scripted encoder that logs its calls, then with a
 * real conversion-core encoder whose process runs are recorded and never started. The compound
 * steps stop at a failing step, and only kind 0 is created. A making writes its script and runs
 * the core twice in the work folder, and a foreign file in that folder stops the making with a
 * message for the user.
 */
#include "COMMON/CEncoderCntl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "COMMON/CFFmpegEncode.h"
#include "COMMON/TestFolder_test_support.h"
#include "COMMON/RecordingProcessRunner_test_support.h"
#include "model/BuildMakeJob.h"

namespace velora {
namespace {

using testing::FreshTestFolder;
using testing::RecordingProcessRunner;

// Initialize refuses a null progress callback, so tests pass this no-op one.
void IgnoreProgress(int32_t, void*) {}

// Records the order of the calls and answers with the results it is given.
class ScriptedEncoder : public CEncoderBase {
public:
    int WritePreviewScript(MakeJob*) override { return Step("preview script", previewScript); }
    int RunFinalEncode(MakeJob*) override { return Step("final encode", finalEncode); }
    int WriteSlideshowScript(MakeJob*) override { return Step("slideshow script", slideshowScript); }
    int RunFramePass(MakeJob*) override { return Step("frame pass", framePass); }
    int WriteImageScript(MakeJob*) override { return Step("image script", imageScript); }
    int ReservedOperation1(int, int, int) override { return 1; }
    int ReservedOperation2(int, int) override { return 1; }
    int BuildConvertArguments(const ConversionRecord*) override { return 1; }
    int StopConversion() override { return 1; }
    int StartPipedRun() override { return 1; }
    int Initialize(const EncoderInit*) override { return 1; }
    int ReservedOperation3() override { return 1; }
    int ReadMediaInfo(const char*, MediaInfo*) override { return 1; }
    int OnConverterEvent(int, void*, int) override { return 1; }
    int SetScriptSource(int) override { return 1; }

    // The result each step answers; a test sets one to 0 to fail that step, or to another nonzero
    // value to check normalisation.
    int imageScript = 1, framePass = 1, slideshowScript = 1, finalEncode = 1, previewScript = 1;
    std::string calls;

private:
    int Step(const char* name, int result) {
        // Joins the step names with commas, for example "image script, frame pass".
        calls += calls.empty() ? name : std::string(", ") + name;
        return result;
    }
};

TEST(CEncoderCntl, CompoundStepsStopAtTheFirstFailure) {
    struct Case {
        int imageScript, framePass, slideshowScript, finalEncode;
        int prepared, made;
        const char* calls;
    };
    // Second case: the image script fails, so no frame pass runs, and the slideshow script fails,
    // so no final encode runs. Third case: MakeVideo still runs after a failed frame pass, since
    // the control does not chain the two steps. Fourth case: a result of 7 is reported as 1.
    const Case cases[] = {
        {1, 1, 1, 1, 1, 1, "image script, frame pass, slideshow script, final encode"},
        {0, 1, 0, 1, 0, 0, "image script, slideshow script"},
        {1, 0, 1, 0, 0, 0, "image script, frame pass, slideshow script, final encode"},
        {1, 7, 1, 7, 1, 1, "image script, frame pass, slideshow script, final encode"},
    };
    for (const Case& c : cases) {
        ScriptedEncoder encoder;
        encoder.imageScript = c.imageScript;
        encoder.framePass = c.framePass;
        encoder.slideshowScript = c.slideshowScript;
        encoder.finalEncode = c.finalEncode;
        CEncoderCntl control;
        // The control gets the stack encoder directly and never deletes it.
        control.encoder = &encoder;
        MakeJob job{};
        EXPECT_EQ(control.PrepareFrames(&job), c.prepared);
        EXPECT_EQ(control.MakeVideo(&job), c.made);
        EXPECT_EQ(encoder.calls, c.calls);
    }
}

TEST(CEncoderCntl, PreviewWritesOnlyItsScript) {
    for (int result : {0, 1}) {
        ScriptedEncoder encoder;
        encoder.previewScript = result;
        CEncoderCntl control;
        control.encoder = &encoder;
        MakeJob job{};
        EXPECT_EQ(control.PreparePreview(&job), result);
        EXPECT_EQ(encoder.calls, "preview script");
    }
}

TEST(CEncoderCntl, CreatesOnlyTheConversionCoreEncoder) {
    CEncoderCntl control;
    EXPECT_EQ(control.CreateEncoder(nullptr), 0);
    EXPECT_EQ(control.encoder, nullptr);

    // Kind 1 is refused: the kind is kept but no encoder exists, so every compound step answers 0.
    EncoderInit other{1, IgnoreProgress, nullptr, 1, "/opt/velora/"};
    EXPECT_EQ(control.CreateEncoder(&other), 0);
    EXPECT_EQ(control.encoderKind, 1);
    EXPECT_EQ(control.encoder, nullptr);
    MakeJob job{};
    EXPECT_EQ(control.PrepareFrames(&job), 0);
    EXPECT_EQ(control.MakeVideo(&job), 0);
    EXPECT_EQ(control.PreparePreview(&job), 0);

    // With kind 0 but no progress callback, the encoder is created and kept, yet Initialize fails.
    // CreateEncoder therefore answers 0 and the program folder stays empty.
    EncoderInit noCallback{1, nullptr, nullptr, 0, "/opt/velora/"};
    EXPECT_EQ(control.CreateEncoder(&noCallback), 0);
    ASSERT_NE(control.ffmpegEncoder(), nullptr);  // created, but keeps its initial values
    EXPECT_STREQ(control.ffmpegEncoder()->programFolder, "");

    // The first value sets useScriptSource, checked below as 0.
    EncoderInit core{0, IgnoreProgress, nullptr, 0, "/opt/velora/"};
    EXPECT_EQ(control.CreateEncoder(&core), 1);
    ASSERT_NE(control.ffmpegEncoder(), nullptr);
    EXPECT_STREQ(control.ffmpegEncoder()->programFolder, "/opt/velora/");
    EXPECT_EQ(control.ffmpegEncoder()->useScriptSource, 0);
}

class CEncoderCntlMakingTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = FreshTestFolder("common");
        std::ofstream(folder / "a.jpg") << "picture";
        MakeJobInputs in;
        // One slide over a real file in the test folder; each setting below is given as a number
        // with its text, and the output folder ends with a separator.
        in.slides = {{(folder / "a.jpg").string(), "5", "2", "hello"}};
        in.videoCodec = {0, "swf"};
        in.audioCodec = {0, "mp3"};
        in.frameRate = {3, "23.97"};
        in.videoBitrate = {8, "1150"};
        in.frameSize = {12, "480 X 480"};
        in.aspect = {0, "4:3"};
        in.audioBitrate = {7, "112"};
        in.sampleRate = {4, "44100"};
        in.channels = {1, "Stereo"};
        in.outputFolder = folder.string() + "/";
        in.formatFamily = 6;
        ASSERT_EQ(BuildMakeJob(in, job).outcome, BuildOutcome::Built);
        EncoderInit init{0, IgnoreProgress, nullptr, 0, "/opt/velora/"};
        // Process runs go to the recording runner, so the core is never started.
        ASSERT_EQ(control.CreateEncoder(&init, runner), 1);
    }
    // Gives back the job's slides after each test.
    void TearDown() override { ReleaseSlides(job); }

    std::filesystem::path folder;
    MakeJob job{};
    RecordingProcessRunner runner;
    CEncoderCntl control;
};

TEST_F(CEncoderCntlMakingTest, MakingRunsBothPassesInTheWorkFolder) {
    ASSERT_EQ(control.PrepareFrames(&job), 1);
    ASSERT_EQ(control.MakeVideo(&job), 1);
    const std::string workFolder = (folder / "velora").string();
    // The script is written in the work folder, which sits inside the output folder.
    EXPECT_TRUE(std::filesystem::exists(folder / "velora" / "velora.avs"));
    ASSERT_EQ(runner.requests.size(), 2u);
    for (const auto& request : runner.requests) {
        EXPECT_EQ(request.program, "/opt/velora/vcore.exe");
        EXPECT_EQ(request.workingFolder, workFolder);
    }
    // The number the final encode reserved; both the output path and the page beside it are named
    // by it.
    const int number = control.ffmpegEncoder()->outputNumber;
    EXPECT_EQ(std::string(job.outputPath), (folder / (std::to_string(number) + ".swf")).string());
    EXPECT_TRUE(std::filesystem::exists(folder / (std::to_string(number) + "-player.html")));
    EXPECT_TRUE(control.LastError().empty());
}

TEST_F(CEncoderCntlMakingTest, ForeignFolderInTheWayIsReportedForTheUser) {
    std::filesystem::create_directories(folder / "velora");
    std::ofstream(folder / "velora" / "my notes.txt") << "keep me";
    // The image script step refuses a work folder that holds a foreign file. Neither pass reaches
    // the core, the message names the folder, and the user's file stays.
    EXPECT_EQ(control.PrepareFrames(&job), 0);
    EXPECT_TRUE(runner.requests.empty());
    EXPECT_NE(control.LastError().find(folder.string() + "/velora"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder / "velora" / "my notes.txt"));
}

}  // namespace
}  // namespace velora
