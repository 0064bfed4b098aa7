#include "job/MakingWorker.h"

#include <gtest/gtest.h>

#include "job/MakingProgress.h"
#include "job/Worker_test_support.h"
#include "platform/ShellOpen.h"

namespace velora {
namespace {

using namespace std::chrono_literals;
using platform::TimeoutKind;
using testing::CoreOutput;
namespace fs = std::filesystem;

// Notes the stage at every start of the conversion core, then really starts the stand-in.
class StageRecordingRunner : public platform::ProcessRunner {
public:
    // Holds references only; in the fixture stage is declared before runner, so it exists when the
    // runner is built.
    StageRecordingRunner(const std::atomic<int>& stage, testing::EventLog& log) : stage_(stage), log_(log) {}
    platform::ProcessOutcome RunAndWait(const platform::ProcessRequest& request) override {
        // Reads the stage at the moment the core starts, so a test can tell whether PrepareFrames
        // (stage 1) or MakeVideo (stage 2) ran it.
        log_.Add("core run at stage " + std::to_string(stage_.load()));
        return platform::SystemProcesses().RunAndWait(request);
    }

private:
    const std::atomic<int>& stage_;
    testing::EventLog& log_;
};

// Builds an event as the log holds it, "message <text> | <caption> | <icon>", matching the strings
// in kMakingCases.
std::string MessageEvent(const char* text, const char* caption, const char* icon) {
    return std::string("message ") + text + " | " + caption + " | " + icon;
}

class MakingWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testing::FreshFolder();
        programFolder = (folder / "program").string() + "/";
        fs::create_directories(programFolder);
        // Three distinct values, so the check on the written-back screen-saver value of 300 shows
        // the timeouts really were restored.
        timeouts.values = {{TimeoutKind::LowPower, 600}, {TimeoutKind::PowerOff, 1200}, {TimeoutKind::ScreenSaver, 300}};
        platform.timeouts = &timeouts;
        platform.shutdown = &shutdown;
        // Records the folder instead of opening it and reports success, so the finishing step goes
        // on as after a real open.
        platform.shellOpen = [this](const std::string& target) {
            log.Add("open " + target);
            return platform::kShellOpenSucceeded;
        };
    }
    // Frees the slides even when a test stops before or inside the worker.
    void TearDown() override { ReleaseSlides(job); }

    // The state right after the window's Make command: a built job, `busy` set.
    void Prepare(CoreOutput output, int32_t encoderKind = 0) {
        testing::InstallStandInCore(programFolder, output);
        const EncoderInit init = testing::InitFor(programFolder, encoderKind);
        encoder.CreateEncoder(&init, runner);
        // Two slides from the fresh folder; any outcome but Built ends the test here.
        ASSERT_EQ(BuildMakeJob(testing::TwoSlideInputs(folder, 0), job).outcome, BuildOutcome::Built);
        // Taken before the worker runs, because the final encode turns job.outputPath from the
        // folder into the video's path.
        outputFolder = job.outputPath;
        busy = 1;
    }

    WorkerContext Context() {
        // The 1 ms animation period keeps the animation thread from slowing the tests.
        return WorkerContext{window, encoder, job, busy, stage, outputFolder, programFolder, platform, 1ms};
    }
    // The worker on its own thread, as the window runs it.
    void Run() {
        WorkerContext context = Context();
        std::thread worker([&] { made = RunMakingWorker(context); });
        worker.join();
    }

    // Same as WorkFolderOf(outputFolder) with kWorkFolderName.
    std::string WorkFolder() const { return outputFolder + "velora"; }

    fs::path folder;
    std::string programFolder, outputFolder;
    testing::EventLog log;
    testing::RecordingWindow window{log};
    testing::FakeTimeouts timeouts{log};
    testing::RecordingShutdown shutdown{log};
    WorkerPlatform platform;
    // Both start at 0; Prepare sets busy to 1 as the window does.
    std::atomic<int> busy{0}, stage{0};
    StageRecordingRunner runner{stage, log};
    CEncoderCntl encoder;
    MakeJob job{};
    int made = 0;
};

struct MakingCase {
    const char* name;
    CoreOutput output;
    int32_t encoderKind;    // anything but 0 leaves the window without an encoder
    int32_t familyOverride; // 0: keep; a family outside 1..9 makes the final encode fail
    const char* message;    // the one message shown, or null
    bool workFolderKept;
    std::vector<int> coreRunStages;
};

void PrintTo(const MakingCase& c, std::ostream* os) { *os << c.name; }

// SecondPassFails uses family 10, outside 1..9, so MakeVideo fails before its core starts: one run
// at stage 1, no message, frames kept. NoEncoder never runs a core, so no work folder exists.
const MakingCase kMakingCases[] = {
    {"Success", CoreOutput::Video, 0, 0, "Making Finish! | Info | info", false, {1, 2}},
    {"ZeroByteOutput", CoreOutput::ZeroBytes, 0, 0, "Can not Build Photo SlideShow! | Error | error", true, {1, 2}},
    {"NoOutput", CoreOutput::Nothing, 0, 0, "Can not Build Photo SlideShow! | Error | error", true, {1, 2}},
    {"SecondPassFails", CoreOutput::Video, 0, 10, nullptr, true, {1}},
    {"NoEncoder", CoreOutput::Video, 1, 0, nullptr, false, {}},
};

class MakingOutcome : public MakingWorkerTest, public ::testing::WithParamInterface<MakingCase> {};

TEST_P(MakingOutcome, EndsIdleWithTheControlsBackTheTimeoutsRestoredAndOneShutdownRequest) {
    const MakingCase& c = GetParam();
    Prepare(c.output, c.encoderKind);
    if (c.familyOverride) job.formatFamily = c.familyOverride;
    window.openChecked = true;
    window.shutdownChecked = true;
    const auto timeoutsBefore = timeouts.values;

    Run();

    // Only the finish message marks success; made (an int) is then compared with this bool.
    const bool success = c.message && std::string(c.message).rfind("Making Finish!", 0) == 0;
    EXPECT_EQ(made, success);
    // The passes ran at their stages, and the making ends idle whatever happened.
    std::vector<int> stages;
    for (const std::string& event : log.Events())
        if (event.rfind("core run at stage ", 0) == 0) stages.push_back(std::stoi(event.substr(18)));
    EXPECT_EQ(stages, c.coreRunStages);
    EXPECT_EQ(stage.load(), kStageIdle);
    EXPECT_EQ(busy.load(), 0);
    EXPECT_EQ(job.slides, nullptr);

    int messages = 0;
    for (const std::string& event : log.Events()) messages += event.rfind("message ", 0) == 0;
    EXPECT_EQ(messages, c.message ? 1 : 0);
    if (success) {
        // The finish message says where the video is.
        EXPECT_TRUE(log.Contains(MessageEvent(MakingFinishedMessage(job.outputPath).c_str(), kInfoCaption, "info")));
    } else if (c.message) {
        EXPECT_TRUE(log.Contains(std::string("message ") + c.message));
    }

    EXPECT_EQ(fs::exists(WorkFolder()), c.workFolderKept);
    if (c.workFolderKept) {
        EXPECT_TRUE(fs::exists(fs::path(WorkFolder()) / "frames" / "deeper" / "velora000000.ebmp"));
    }
    if (success) {
        EXPECT_GT(fs::file_size(job.outputPath), 0u);
        // outputFolder ends in a separator, so for "/x/out/" parent_path gives "/x/out", the
        // folder the video must sit in.
        EXPECT_EQ(fs::path(job.outputPath).parent_path(), fs::path(outputFolder).parent_path());
    }
    EXPECT_EQ(log.Count("open " + outputFolder), success ? 1 : 0);

    // Order: controls off first; back on before the timeouts are restored; the shutdown last.
    const std::vector<std::string> events = log.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "controls disabled");
    const int enabled = log.IndexOf("controls enabled");
    // The restore writes the saved screen-saver value 300 back; controls must come back before it.
    const int restored = log.IndexOf("write screen-saver 300");
    ASSERT_GE(enabled, 0);
    ASSERT_GE(restored, 0);
    EXPECT_LT(enabled, restored);
    EXPECT_EQ(log.Count("shutdown"), 1);
    // Both boxes are checked here, so the shutdown request comes last and once, on failure as well
    // as success.
    EXPECT_EQ(events.back(), "shutdown");
    EXPECT_EQ(timeouts.values, timeoutsBefore);

    // The bar reaches 100 with the completion text only when the video is there; a failed
    // making says so instead.
    if (success) {
        ASSERT_FALSE(window.Positions().empty());
        EXPECT_EQ(window.Positions().back(), 100);
        EXPECT_EQ(window.LastText(), kCompleteText);
    } else {
        for (int position : window.Positions()) EXPECT_LT(position, 100);
        EXPECT_EQ(window.LastText(), kMakingFailedText);
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, MakingOutcome, ::testing::ValuesIn(kMakingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MakingWorkerTest, UncheckedBoxesNeitherOpenTheFolderNorShutDown) {
    Prepare(CoreOutput::Video);
    WorkerContext context = Context();
    // StartMakingWorker hands back the thread, joined at once so the checks see the finished
    // making.
    StartMakingWorker(context).join();
    EXPECT_TRUE(log.Contains(MessageEvent(MakingFinishedMessage(job.outputPath).c_str(), kInfoCaption, "info")));
    // A successful making deletes its work folder.
    EXPECT_FALSE(fs::exists(WorkFolder()));
    for (const std::string& event : log.Events()) {
        EXPECT_NE(event.rfind("open ", 0), 0u) << event;
        EXPECT_NE(event, "shutdown");
    }
}

TEST_F(MakingWorkerTest, AFolderOfTheUsersInTheWayIsReportedAndNothingRuns) {
    Prepare(CoreOutput::Video);
    // A file of the user's in the work folder makes the encoder refuse it: one error naming the
    // folder, no core run, the file left untouched.
    fs::create_directories(WorkFolder());
    std::ofstream(fs::path(WorkFolder()) / "holiday.txt") << "mine";
    Run();

    EXPECT_EQ(made, 0);
    const std::vector<std::string> events = log.Events();
    int messages = 0;
    for (const std::string& event : events) {
        EXPECT_NE(event.rfind("core run", 0), 0u) << event;
        if (event.rfind("message ", 0) != 0) continue;
        ++messages;
        EXPECT_NE(event.find(WorkFolder()), std::string::npos) << event;
        EXPECT_NE(event.find(" | Error | error"), std::string::npos) << event;
    }
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(testing::ReadFileText(fs::path(WorkFolder()) / "holiday.txt"), "mine");
    EXPECT_EQ(stage.load(), kStageIdle);
    // The controls come back even though no pass ran.
    EXPECT_TRUE(window.controlsEnabled);
}

// A stand-in core that leaves a frame and, in the final encode, a hidden partial video beside
// the output (as the real core writes it), notes that it runs and then works until it is stopped.
void InstallEndlessCore(const std::string& programFolder, bool endlessFramePass) {
    const std::string core = programFolder + "vcore.exe";
    // The script takes the path after -y as its output. For an output ending in .mpg it creates an
    // empty file and runs on only when endlessFramePass; for any other output it leaves a hidden
    // partial file as the real core does and always runs on. Before looping it writes core-running
    // one folder up, where the test waits for it.
    std::ofstream(core) << "#!/bin/sh\n"
                           "out=\n"
                           "while [ $# -gt 0 ]; do [ \"$1\" = -y ] && out=\"$2\"; shift; done\n"
                           "echo frame > velora000000.ebmp\n"
                           "case \"$out\" in *.mpg) : > \"$out\"; endless="
                        << (endlessFramePass ? "yes" : "no")
                        << " ;; *) echo half > \"$(dirname \"$out\")/.$(basename \"$out\").partial-abc123\"; endless=yes ;; esac\n"
                           "[ $endless = yes ] || exit 0\n"
                           "echo > ../core-running\n"
                           "while :; do sleep 0.05; done\n";
    // Without execute permission the encoder could not start the script.
    fs::permissions(core, fs::perms::owner_all);
}

// Stop during either pass: the core ends, nothing the making wrote is left, no message is shown,
// the bar says the making was stopped and the controls come back.
TEST_F(MakingWorkerTest, AStoppedMakingLeavesNothingAndSaysSo) {
    // Each pass gets a fresh job and core; the slides are freed at the end of every round.
    for (bool inFramePass : {true, false}) {
        SCOPED_TRACE(inFramePass ? "stopped in the frame pass" : "stopped in the final encode");
        Prepare(CoreOutput::Video);
        InstallEndlessCore(programFolder, inFramePass);
        encoder.AllowConversion();
        // The log keeps growing across rounds, so only the events after this mark belong to this
        // run.
        const size_t earlierEvents = log.Events().size();
        const fs::path running = fs::path(outputFolder) / "core-running";
        // Removed first, so the user thread waits for this round's core and not the last one's
        // marker.
        fs::remove(running);
        std::thread user([&] {
            while (!fs::exists(running)) std::this_thread::sleep_for(5ms);
            encoder.StopConversion();
        });
        Run();
        user.join();
        fs::remove(running);

        EXPECT_EQ(made, 0);
        std::vector<int> stages;
        const std::vector<std::string> events = log.Events();
        for (size_t k = earlierEvents; k < events.size(); ++k) {
            const std::string& event = events[k];
            EXPECT_NE(event.rfind("message ", 0), 0u) << event;
            if (event.rfind("core run at stage ", 0) == 0) stages.push_back(std::stoi(event.substr(18)));
        }
        // Stopped in the frame pass, the final encode never starts; stopped in the final encode,
        // both passes ran.
        EXPECT_EQ(stages, (inFramePass ? std::vector<int>{1} : std::vector<int>{1, 2}));
        EXPECT_FALSE(fs::exists(WorkFolder()));
        // The marker is removed above, so anything left here would be the video, the partial file,
        // a Flash page or the work folder.
        EXPECT_TRUE(fs::is_empty(outputFolder)) << "no video, partial file or page is left";
        EXPECT_EQ(window.LastText(), kMakingStoppedText);
        for (int position : window.Positions()) EXPECT_LT(position, 100);
        EXPECT_TRUE(window.controlsEnabled);
        EXPECT_EQ(stage.load(), kStageIdle);
        ReleaseSlides(job);
    }
}

TEST(OutputFileIsUsable, OnlyANonEmptyRegularFileCounts) {
    const fs::path folder = testing::FreshFolder();
    std::ofstream(folder / "video.avi") << "x";
    std::ofstream(folder / "empty.avi");
    // A folder with a video's name is not a regular file and must not count as output.
    fs::create_directories(folder / "folder.avi");
    EXPECT_TRUE(OutputFileIsUsable((folder / "video.avi").string()));
    EXPECT_FALSE(OutputFileIsUsable((folder / "empty.avi").string()));
    EXPECT_FALSE(OutputFileIsUsable((folder / "missing.avi").string()));
    EXPECT_FALSE(OutputFileIsUsable((folder / "folder.avi").string()));
}

}  // namespace
}  // namespace velora
