#include "COMMON/ConversionCoreRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ProcessStop.h"

#include "COMMON/CFFmpegEncode.h"
#include "COMMON/TestFolder_test_support.h"

namespace velora {
namespace {

using testing::FreshTestFolder;
using testing::ReadText;

void IgnoreProgress(int32_t, void*) {}

class ConversionCoreRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = FreshTestFolder("common");
        programFolder = (folder / "program").string() + "/";
        std::filesystem::create_directories(programFolder);
        std::filesystem::create_directories(folder / "out dir" / "velora");
    }

    // A stand-in core that lists its arguments and its folder, then writes the file after -y.
    void InstallFakeCore() {
        const std::string core = programFolder + "vcore.exe";
        std::ofstream(core) << "#!/bin/sh\n"
                               "for a in \"$@\"; do echo \"[$a]\"; done\n"
                               "echo \"cwd=$(pwd)\"\n"
                               "echo complaint >&2\n"
                               "while [ $# -gt 0 ]; do [ \"$1\" = -y ] && out=\"$2\"; shift; done\n"
                               "echo video > \"$out\"\n";
        std::filesystem::permissions(core, std::filesystem::perms::owner_all);
    }

    CFFmpegEncoder Encoder() {
        CFFmpegEncoder encoder;
        EncoderInit init{0, IgnoreProgress, nullptr, 0, {}};
        CopyField(init.programFolder, programFolder.c_str());
        encoder.Initialize(&init);
        encoder.workFolder = (folder / "out dir" / "velora").string();
        return encoder;
    }

    MakeJob Job() {
        MakeJob job{};
        job.formatFamily = 2;
        CopyField(job.videoCodec, "wmv2");
        CopyField(job.audioCodec, "wmav2");
        CopyField(job.outputPath, ((folder / "out dir").string() + "/").c_str());
        return job;
    }

    std::filesystem::path folder;
    std::string programFolder;
};

TEST_F(ConversionCoreRunnerTest, CoreRunsInTheWorkFolderWithItsArgumentsAndLog) {
    InstallFakeCore();
    CFFmpegEncoder encoder = Encoder();
    MakeJob job = Job();
    ASSERT_EQ(encoder.RunFramePass(&job), 1);
    const std::filesystem::path work = folder / "out dir" / "velora";
    const std::string log = ReadText(work / "vcore.log");
    const std::string mpg = (work / (std::to_string(encoder.outputNumber) + ".mpg")).string();
    EXPECT_EQ(log, "[velora-conversion-core]\n[-i]\n[" + (work / "velora.avs").string() + "]\n[-y]\n[" + mpg +
                       "]\n[-progress]\n[" + (work / "vcore.progress").string() + "]\ncwd=" +
                       std::filesystem::canonical(work).string() + "\ncomplaint\n");

    ASSERT_EQ(encoder.RunFinalEncode(&job), 1);
    // The run has ended when the pass returns: the output it wrote is there.
    EXPECT_EQ(ReadText(job.outputPath), "video\n");
    const std::string finalLog = ReadText(work / "vcore.log");
    EXPECT_NE(finalLog.find("[-vcodec]\n[wmv2]\n[-acodec]\n[wmav2]\n"), std::string::npos);
    // Each run starts its log afresh.
    EXPECT_EQ(finalLog.find(mpg), std::string::npos);
}

struct ProgressRecord {
    std::mutex lock;
    std::vector<int> percents;
};

void RecordProgress(int32_t percent, void* user) {
    auto* record = static_cast<ProgressRecord*>(user);
    std::lock_guard guard(record->lock);
    record->percents.push_back(percent);
}

// A core that reports three quarters of its frames, pausing between them, and then the end:
// the encoder's progress callback gets each of them with the dialog's pointer.
TEST_F(ConversionCoreRunnerTest, ThePassesPassTheCoresProgressToTheCallback) {
    const std::string core = programFolder + "vcore.exe";
    std::ofstream(core) << "#!/bin/sh\n"
                           "while [ $# -gt 0 ]; do [ \"$1\" = -progress ] && report=\"$2\"; shift; done\n"
                           "for f in 0 1 2 3; do printf 'frame=%s\\ntotal_frames=4\\nprogress=continue\\n' $f >> \"$report\";"
                           " sleep 0.15; done\n"
                           "printf 'frame=4\\ntotal_frames=4\\nprogress=end\\n' >> \"$report\"\n";
    std::filesystem::permissions(core, std::filesystem::perms::owner_all);
    ProgressRecord record;
    CFFmpegEncoder encoder = Encoder();
    encoder.progressCallback = RecordProgress;
    encoder.callbackUser = &record;
    MakeJob job = Job();
    ASSERT_EQ(encoder.RunFramePass(&job), 1);
    std::lock_guard guard(record.lock);
    ASSERT_FALSE(record.percents.empty());
    EXPECT_EQ(record.percents.front(), 0);
    EXPECT_EQ(record.percents.back(), 100);
    for (size_t k = 1; k < record.percents.size(); ++k) EXPECT_GT(record.percents[k], record.percents[k - 1]);
}

// StopConversion from another thread ends the run at once, not when the core would have ended.
TEST_F(ConversionCoreRunnerTest, StopConversionEndsTheRunningCore) {
    const std::string core = programFolder + "vcore.exe";
    std::ofstream(core) << "#!/bin/sh\n"
                           "echo > started\n"
                           "while :; do sleep 0.05; done\n";
    std::filesystem::permissions(core, std::filesystem::perms::owner_all);
    platform::ProcessStop stop;
    CFFmpegEncoder encoder = Encoder();
    encoder.runStop = &stop;
    const std::filesystem::path started = folder / "out dir" / "velora" / "started";
    std::thread user([&] {
        while (!std::filesystem::exists(started)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(encoder.StopConversion(), 1);
    });
    MakeJob job = Job();
    // A stopped run did not do its work: the pass fails, and the encoder knows it was stopped.
    EXPECT_EQ(encoder.RunFramePass(&job), 0);
    user.join();
    EXPECT_TRUE(stop.Requested());
}

// A pass has done its work only when the core started and exited with 0; a core that stopped
// part way (a picture it could not decode, a signal) has left the frames or the video unfinished.
struct CoreEnding {
    const char* name;
    const char* body;  // the stand-in core's shell text; null: no core at all
    int passResult;
};

const CoreEnding kCoreEndings[] = {
    {"ExitsWithZero", "exit 0\n", 1},
    {"ExitsWithOne", "echo 'vcore: error: cannot read' >&2\nexit 1\n", 0},
    {"KilledBySignal", "kill -9 $$\n", 0},
    {"Missing", nullptr, 0},
};

class CoreEndings : public ConversionCoreRunnerTest, public ::testing::WithParamInterface<CoreEnding> {};

TEST_P(CoreEndings, DecideTheResultOfBothPasses) {
    const CoreEnding& c = GetParam();
    if (c.body) {
        const std::string core = programFolder + "vcore.exe";
        std::ofstream(core) << "#!/bin/sh\n" << c.body;
        std::filesystem::permissions(core, std::filesystem::perms::owner_all);
    }
    CFFmpegEncoder encoder = Encoder();
    MakeJob job = Job();
    EXPECT_EQ(encoder.RunFramePass(&job), c.passResult);
    EXPECT_EQ(encoder.coreFailed(), c.passResult == 0);
    EXPECT_EQ(encoder.RunFinalEncode(&job), c.passResult);
    EXPECT_EQ(encoder.coreFailed(), c.passResult == 0);
}

INSTANTIATE_TEST_SUITE_P(Core, CoreEndings, ::testing::ValuesIn(kCoreEndings),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velora
