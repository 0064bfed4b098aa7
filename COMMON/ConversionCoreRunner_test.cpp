#include "COMMON/ConversionCoreRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
                               "for a in \"$@\"; do out=\"$a\"; done\n"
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
                       "]\ncwd=" + std::filesystem::canonical(work).string() + "\ncomplaint\n");

    ASSERT_EQ(encoder.RunFinalEncode(&job), 1);
    // The run has ended when the pass returns: the output it wrote is there.
    EXPECT_EQ(ReadText(job.outputPath), "video\n");
    const std::string finalLog = ReadText(work / "vcore.log");
    EXPECT_NE(finalLog.find("[-vcodec]\n[wmv2]\n[-acodec]\n[wmav2]\n"), std::string::npos);
    // Each run starts its log afresh.
    EXPECT_EQ(finalLog.find(mpg), std::string::npos);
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
