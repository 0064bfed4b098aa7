// Running the built program as a user would, under a watchdog: its exit, what it printed, how
// much memory it needed at its peak (its own or its conversion core's), and a hook that acts
// while it runs (removing a folder, killing the core).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace robust {

namespace fs = std::filesystem;

const fs::path kProgramFolder = VELORA_BIN_DIR;
constexpr const char* kBuildFailed = "Can not Build Photo SlideShow!";

struct RunResult {
    int exitCode = -1;       // -1 when it did not exit normally
    int signal = 0;          // the signal that ended it, if any
    bool timedOut = false;   // the watchdog had to kill it
    long peakKilobytes = 0;  // largest resident set of the program and the children it waited for
    std::string out, err;
};

struct RunOptions {
    // Generous: the making runs at idle priority, so a busy machine slows it a great deal.
    std::chrono::seconds limit{400};
    // Called about every 20 ms while the program runs, with its process id and what it has
    // written to stderr so far; returns false once it has done its work.
    std::function<bool(pid_t, const std::string& errSoFar)> whileRunning;
    std::optional<uid_t> asUser;  // run with this user and group id (for permission tests as root)
    fs::path workingFolder;
};

RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// A shell command line for making fixtures; true on success.
bool Shell(const std::string& command);
std::string ShellOutput(const std::string& command);
std::string Quoted(const std::string& text);

// The ids of the running processes whose parent is `parent` and whose program name is `name`.
std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name);

// The names of the entries of a folder (not recursive), sorted; empty when it does not exist.
std::vector<std::string> Entries(const fs::path& folder);
std::string ReadFile(const fs::path& path);

// Base of every robustness test: a folder of its own, the program's paths, batch runs.
class RobustTest : public ::testing::Test {
protected:
    void SetUp() override;

    bool ProgramIsBuilt() const;
    // velora --batch over slide lines written to a slides file, into `output`.
    RunResult Batch(const std::vector<std::string>& slideLines, const fs::path& output,
                    const std::vector<std::string>& extra = {}, const RunOptions& options = {});
    // An ordinary small picture made by ffmpeg, in the test folder.
    fs::path SmallPicture(const std::string& name, const std::string& colour = "green");

    // Checks a run that must have made a video: exit 0, the one video it printed exists, is in
    // `output`, and ffprobe finds a picture stream (and sound when asked) of a sensible length.
    void ExpectVideoMade(const RunResult& run, const fs::path& output, bool withSound = false);
    // Checks a run that must have failed cleanly: exit 1, no hang, the failure message, and no
    // file in `output` other than the ones listed (the user's) and the kept work folder.
    void ExpectCleanFailure(const RunResult& run, const fs::path& output, const std::vector<std::string>& allowed);

    fs::path folder_;
};

#define SKIP_UNLESS_BUILT() \
    if (!ProgramIsBuilt()) GTEST_SKIP() << "velora, vcore.exe and the plugins are not built in " << kProgramFolder

}  // namespace robust
