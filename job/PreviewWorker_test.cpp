#include "job/PreviewWorker.h"

#include <gtest/gtest.h>

#include "job/ProgressAnimation.h"
#include "job/MakingProgress.h"
#include "job/Worker_test_support.h"

namespace velora {
namespace {

using namespace std::chrono_literals;
using testing::CoreOutput;
namespace fs = std::filesystem;

// Stands in for the player: notes what it was asked to play and what the window showed while
// it "played", and does not return before the bar has completed (or a generous limit).
class FakePlayer : public platform::ProcessRunner {
public:
    FakePlayer(testing::RecordingWindow& window, testing::EventLog& log) : window_(window), log_(log) {}
    platform::ProcessOutcome RunAndWait(const platform::ProcessRequest& request) override {
        requests.push_back(request);
        log_.Add("player started");
        barCompletedWhilePlaying = testing::Eventually([&] {
            const std::vector<int> positions = window_.Positions();
            return !positions.empty() && positions.back() == 100 && window_.LastText() == kCompleteText;
        });
        controlsEnabledWhilePlaying = window_.controlsEnabled;
        const std::vector<std::string> arguments = platform::SplitParameterText(request.parameters);
        scriptThereWhilePlaying = arguments.size() == 1 && fs::exists(arguments[0]);
        log_.Add("player closed");
        return startable ? platform::ProcessOutcome{true, 0} : platform::ProcessOutcome{};
    }

    bool startable = true;
    std::vector<platform::ProcessRequest> requests;
    bool barCompletedWhilePlaying = false;
    bool controlsEnabledWhilePlaying = true;
    bool scriptThereWhilePlaying = false;

private:
    testing::RecordingWindow& window_;
    testing::EventLog& log_;
};

class PreviewWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::FreshFolder();
        programFolder = (folder / "program").string() + "/";
        fs::create_directories(programFolder);
        testing::InstallStandInCore(programFolder, CoreOutput::Video);
        platform.player = &player;
        platform.timeouts = &timeouts;  // a preview must not touch them; the log would show it
        platform.shutdown = &shutdown;
    }
    void TearDown() override { ReleaseSlides(job); }

    // The state right after the window's Preview command: `stage` 3, a built job.
    void Prepare(int32_t encoderKind = 0) {
        const EncoderInit init = testing::InitFor(programFolder, encoderKind);
        encoder.CreateEncoder(&init);
        stage = kStagePreview;
        ASSERT_EQ(BuildMakeJob(testing::TwoSlideInputs(folder, kStagePreview), job).outcome, BuildOutcome::Built);
        outputFolder = job.outputPath;
    }

    int Run() {
        WorkerContext context{window, encoder, job, busy, stage, outputFolder, programFolder, platform, 1ms};
        int played = -1;
        std::thread worker([&] { played = RunPreviewWorker(context); });
        worker.join();
        return played;
    }

    void ExpectIdleAgain(const char* barText = kCompleteText) {
        EXPECT_EQ(stage.load(), kStageIdle);
        EXPECT_EQ(busy.load(), 0);
        EXPECT_EQ(job.slides, nullptr);
        EXPECT_TRUE(window.controlsEnabled);
        EXPECT_EQ(window.LastText(), barText);
        for (const std::string& event : log.Events()) {
            EXPECT_EQ(event.find("write "), std::string::npos) << event;
            EXPECT_NE(event, "shutdown");
        }
    }

    fs::path folder;
    std::string programFolder, outputFolder;
    testing::EventLog log;
    testing::RecordingWindow window{log};
    testing::FakeTimeouts timeouts{log};
    testing::RecordingShutdown shutdown{log};
    FakePlayer player{window, log};
    WorkerPlatform platform;
    std::atomic<int> busy{0}, stage{0};
    CEncoderCntl encoder;
    MakeJob job{};
};

TEST_F(PreviewWorkerTest, StartsThePlayerOnTheQuotedScriptAndWaitsForIt) {
    Prepare();
    window.shutdownChecked = true;  // a preview never shuts down
    EXPECT_EQ(Run(), 1);

    ASSERT_EQ(player.requests.size(), 1u);
    EXPECT_EQ(player.requests[0].program, programFolder + "vplay");
    EXPECT_EQ(player.requests[0].parameters, "\"" + outputFolder + "velora/velora.avs\"");
    EXPECT_TRUE(player.scriptThereWhilePlaying);
    // The bar completes as soon as the player runs, while the controls stay disabled.
    EXPECT_TRUE(player.barCompletedWhilePlaying);
    EXPECT_FALSE(player.controlsEnabledWhilePlaying);
    EXPECT_LT(log.IndexOf("player closed"), log.IndexOf("controls enabled"));
    EXPECT_EQ(log.Events().front(), "controls disabled");
    // The preview's image text showed while the frames were prepared.
    const std::vector<std::string> texts = window.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), kPreparingImageText), texts.end());
    EXPECT_FALSE(fs::exists(outputFolder + "velora"));
    ExpectIdleAgain();
}

TEST_F(PreviewWorkerTest, AScriptPathWithBlanksAndQuotesReachesThePlayerWhole) {
    const std::string path = "/tmp/my \"best\" shows/velora";
    EXPECT_EQ(platform::SplitParameterText(PlayerParameters(path)),
              std::vector<std::string>{path + "/velora.avs"});
}

TEST_F(PreviewWorkerTest, APlayerThatCannotStartStillCleansUp) {
    Prepare();
    player.startable = false;
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(player.requests.size(), 1u);
    EXPECT_FALSE(fs::exists(outputFolder + "velora"));
    ExpectIdleAgain();
}

TEST_F(PreviewWorkerTest, AFailedPreparationStartsNoPlayer) {
    Prepare(/*encoderKind=*/1);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(player.requests.empty());
    for (int position : window.Positions()) EXPECT_LT(position, 100);
    ExpectIdleAgain(kMakingFailedText);
}

// Stop while the player shows the preview: the real player process is ended and the preview
// cleans up as when the player is closed.
TEST_F(PreviewWorkerTest, StopClosesThePlayer) {
    Prepare();
    const std::string vplay = programFolder + "vplay";
    std::ofstream(vplay) << "#!/bin/sh\necho > \"$(dirname \"$0\")/playing\"\nwhile :; do sleep 0.05; done\n";
    fs::permissions(vplay, fs::perms::owner_all);
    platform.player = nullptr;  // the system's own runner starts it
    std::thread user([&] {
        while (!fs::exists(programFolder + "playing")) std::this_thread::sleep_for(5ms);
        encoder.StopConversion();
    });
    EXPECT_EQ(Run(), 1);
    user.join();
    EXPECT_FALSE(fs::exists(outputFolder + "velora"));
    ExpectIdleAgain();
}

}  // namespace
}  // namespace velora
