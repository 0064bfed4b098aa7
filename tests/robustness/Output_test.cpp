// The output folder misbehaves: it refuses writes, vanishes, fills up, or the conversion core
// is killed while it writes the video. Every case ends with a failure message and exit code 1,
// leaves no partial video behind, and leaves the user's earlier files as they were.
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "RobustRun.h"

namespace robust {
namespace {

constexpr const char* kMakingStage = "Making SlideShow,Please wait ...";
constexpr const char* kEarlierFile = "earlier.mp4";
constexpr const char* kEarlierText = "a video the user made last year";

bool HasPartialFile(const fs::path& folder) {
    for (const std::string& name : Entries(folder))
        if (name.find(".partial-") != std::string::npos) return true;
    return false;
}

class Output : public RobustTest {
protected:
    void TearDown() override {
        if (!mounted_.empty()) umount2(mounted_.c_str(), MNT_DETACH);
    }

    // Slides long enough that the final encode runs for a while.
    std::vector<std::string> Show(int slides, int seconds) {
        const fs::path picture = SmallPicture("slide.png");
        std::vector<std::string> lines;
        for (int k = 0; k < slides; ++k) lines.push_back(picture.string() + "\t" + std::to_string(seconds) + "\t1");
        return lines;
    }

    void PutEarlierFile(const fs::path& folder) {
        fs::create_directories(folder);
        std::ofstream(folder / kEarlierFile) << kEarlierText;
    }

    void ExpectEarlierFileKept(const fs::path& folder) { EXPECT_EQ(ReadFile(folder / kEarlierFile), kEarlierText); }

    // A small tmpfs of its own; false where the machine does not allow mounting.
    bool MountSmallDisk(const fs::path& at, const std::string& size) {
        fs::create_directories(at);
        if (mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) return false;
        mounted_ = at.string();
        return true;
    }

    std::string mounted_;
};

TEST_F(Output, AReadOnlyFolderFailsWithAMessage) {
    SKIP_UNLESS_BUILT();
    const std::vector<std::string> show = Show(2, 1);
    const fs::path output = folder_ / "read-only";
    PutEarlierFile(output);
    fs::permissions(output, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    RunOptions options;
    if (geteuid() == 0) {
        // Root writes anywhere; the making runs as an ordinary user instead.
        options.asUser = 65534;
        RunOptions check = options;
        const RunResult canRun = RunProgram({"/bin/sh", "-c", "test -x " + Quoted((kProgramFolder / "velora").string()) +
                                                           " && test -r " + Quoted((folder_ / "slide.png").string()) +
                                                           " && ! test -w " + Quoted(output.string())},
                                     check);
        if (canRun.exitCode != 0) GTEST_SKIP() << "user 65534 can not reach the program and the test folder here";
    }
    const RunResult run = Batch(show, output, {}, options);
    fs::permissions(output, fs::perms::owner_all, fs::perm_options::add);
    ExpectCleanFailure(run, output, {kEarlierFile});
    EXPECT_NE(run.err.find(output.string()), std::string::npos) << "the folder is not named:\n" << run.err;
    ExpectEarlierFileKept(output);
}

TEST_F(Output, AFolderBelowAFileIsRefused) {
    SKIP_UNLESS_BUILT();
    std::ofstream(folder_ / "a file") << "not a folder";
    const fs::path output = folder_ / "a file" / "videos";
    const RunResult run = Batch(Show(2, 1), output);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.signal, 0);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("can not use the output folder"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(folder_ / "a file"), "not a folder");
}

TEST_F(Output, AFolderThatDisappearsDuringTheMakingFails) {
    SKIP_UNLESS_BUILT();
    const fs::path output = folder_ / "usb stick";
    PutEarlierFile(output);
    bool removed = false;
    RunOptions options;
    options.whileRunning = [&](pid_t, const std::string& err) {
        if (err.find(kMakingStage) == std::string::npos) return true;
        // The stick is pulled: the folder and everything in it are gone.
        fs::remove_all(output);
        removed = true;
        return false;
    };
    const RunResult run = Batch(Show(6, 2), output, {}, options);
    ASSERT_TRUE(removed) << "the making never reached the final encode:\n" << run.err;
    ExpectCleanFailure(run, output, {});
    EXPECT_NE(run.err.find(kBuildFailed), std::string::npos) << run.err;
}

TEST_F(Output, AFullDiskBeforeTheFramesFails) {
    SKIP_UNLESS_BUILT();
    const fs::path output = folder_ / "small disk";
    if (!MountSmallDisk(output, "600k")) GTEST_SKIP() << "this machine does not allow mounting a tmpfs";
    PutEarlierFile(output);
    // Frame files have the video's size: at 720 x 576 not even the first one fits.
    const RunResult run = Batch(Show(3, 1), output, {"--size", "720 X 576"});
    ExpectCleanFailure(run, output, {kEarlierFile});
    EXPECT_NE(run.err.find(kBuildFailed), std::string::npos) << run.err;
    ExpectEarlierFileKept(output);
}

TEST_F(Output, ADiskThatFillsUpDuringTheFinalEncodeFails) {
    SKIP_UNLESS_BUILT();
    const fs::path output = folder_ / "small disk";
    if (!MountSmallDisk(output, "8m")) GTEST_SKIP() << "this machine does not allow mounting a tmpfs";
    PutEarlierFile(output);
    RunOptions options;
    options.whileRunning = [&](pid_t, const std::string& err) {
        if (err.find(kMakingStage) == std::string::npos) return true;
        // Something else takes the rest of the disk.
        std::ofstream filler(output / "filler", std::ios::binary);
        const std::string block(64 * 1024, 'x');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
        return false;
    };
    const RunResult run = Batch(Show(6, 2), output, {}, options);
    ExpectCleanFailure(run, output, {kEarlierFile, "filler"});
    EXPECT_NE(run.err.find(kBuildFailed), std::string::npos) << run.err;
    ExpectEarlierFileKept(output);
}

// The Flash family writes its web page beside the video before the final encode; a making that
// fails there takes the page back with the video's name, leaving nothing that points nowhere.
TEST_F(Output, AFailedFlashMakingLeavesNoPage) {
    SKIP_UNLESS_BUILT();
    const fs::path output = folder_ / "out";
    PutEarlierFile(output);
    const fs::path slides = folder_ / "show.slides";
    std::ofstream(slides) << SmallPicture("slide.png").string() << "\t1\t1\n";
    // The music is found and accepted by its name; only the conversion core finds it is none.
    std::ofstream(folder_ / "song.mp3") << "not music\n";
    const RunResult run = RunProgram({(kProgramFolder / "velora").string(), "--batch", slides.string(), "--output",
                                      output.string(), "--format", "5", "--music", (folder_ / "song.mp3").string()});
    ExpectCleanFailure(run, output, {kEarlierFile});
    EXPECT_NE(run.err.find(kBuildFailed), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("song.mp3"), std::string::npos) << run.err;
    ExpectEarlierFileKept(output);
}

class CoreKilled : public Output, public ::testing::WithParamInterface<int> {};

TEST_P(CoreKilled, DuringTheFinalEncodeFailsWithoutAPartialVideo) {
    SKIP_UNLESS_BUILT();
    const fs::path output = folder_ / "out";
    PutEarlierFile(output);
    bool killed = false;
    RunOptions options;
    options.whileRunning = [&](pid_t velora, const std::string& err) {
        // Once the core has started writing the video.
        if (err.find(kMakingStage) == std::string::npos || !HasPartialFile(output)) return true;
        for (pid_t core : ChildrenNamed(velora, "vcore.exe")) killed = kill(core, GetParam()) == 0 || killed;
        return !killed;
    };
    const RunResult run = Batch(Show(10, 4), output, {}, options);
    ASSERT_TRUE(killed) << "the core was not caught writing the video:\n" << run.err;
    ExpectCleanFailure(run, output, {kEarlierFile});
    EXPECT_NE(run.err.find(kBuildFailed), std::string::npos) << run.err;
    EXPECT_FALSE(HasPartialFile(output));
    ExpectEarlierFileKept(output);
}

INSTANTIATE_TEST_SUITE_P(Output, CoreKilled, ::testing::Values(SIGKILL, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGKILL ? std::string("Sigkill") : std::string("Sigterm");
                         });

}  // namespace
}  // namespace robust
