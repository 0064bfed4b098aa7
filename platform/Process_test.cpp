/*
 * Checks how parameter texts are split and quoted using tables of inputs, then runs small shell
 * scripts through SystemProcesses() to check arguments, working folder, log file, exit codes and
 * stopping. Each runner test gets a folder named after itself, wiped in SetUp. The stop tests
 * share a helper: a second thread watches for the "started" file the script writes and then
 * requests the stop, while the test thread is blocked in RunAndWait.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/ProcessStop.h"

namespace velora::platform {
namespace {

namespace fs = std::filesystem;

struct SplitCase {
    const char* text;
    std::vector<std::string> arguments;
};

TEST(SplitParameterText, ReadsLikeACommandLine) {
    // Edge cases: quoted parts glued to plain text join into one argument ("file=\"a b\"c" gives
    // "file=a bc"), an empty quote pair gives an empty argument, an unterminated quote runs to the
    // end, and backslashes not before a quote are kept as they are.
    const SplitCase cases[] = {
        {"", {}},
        {"   ", {}},
        {"a b", {"a", "b"}},
        {"  a   \t b  ", {"a", "b"}},
        {"-i \"/out/my pictures/velora.avs\"  -y", {"-i", "/out/my pictures/velora.avs", "-y"}},
        {"-rc_eq \"blurCplx^(1-qComp)\" -qcomp 0.6", {"-rc_eq", "blurCplx^(1-qComp)", "-qcomp", "0.6"}},
        {"file=\"a b\"c", {"file=a bc"}},
        {"\"\" x", {"", "x"}},
        {"\"unterminated  text", {"unterminated  text"}},
        {"a\\b c\\\\d", {"a\\b", "c\\\\d"}},
        {"\"say \\\"hi\\\"\"", {"say \"hi\""}},
        {"\"end\\\\\" next", {"end\\", "next"}},
    };
    // The input text is streamed after a failure so the failing case can be told apart from the
    // others.
    for (const auto& c : cases) EXPECT_EQ(SplitParameterText(c.text), c.arguments) << c.text;
}

TEST(QuoteArgument, GivesBackTheValueAfterSplitting) {
    const char* values[] = {"", "plain", "/my folder/a.mp3", "say \"hi\"", "ends\\", "a\\\"b", "\\\\\"", "tab\there"};
    for (const char* value : values) {
        // Surrounding the quoted value with "-i" and "-y" shows it neither merges with nor splits
        // into its neighbours: exactly three arguments must come back.
        const std::vector<std::string> split = SplitParameterText("-i " + QuoteArgument(value) + " -y");
        ASSERT_EQ(split.size(), 3u) << value;
        EXPECT_EQ(split[1], value);
    }
    // A value without quotes or backslashes is only wrapped in double quotes, with nothing
    // escaped.
    EXPECT_EQ(QuoteArgument("/out/velora/velora.avs"), "\"/out/velora/velora.avs\"");
}

class SystemProcessRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(VELORA_TEST_TMP) / "process" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Removing the folder first keeps files left by an earlier run, such as "finished",
        // "started" or "ran", from passing an existence check.
        fs::remove_all(folder);
        // The blank in "work dir" checks that a working folder with a blank reaches the program
        // unchanged.
        fs::create_directories(folder / "work dir");
    }

    std::string WriteScript(const std::string& body) {
        const fs::path script = folder / "tool.sh";
        std::ofstream(script) << "#!/bin/sh\n" << body;
        // The script is started directly by its path, so it needs the execute permission and its
        // "#!/bin/sh" line.
        fs::permissions(script, fs::perms::owner_all);
        return script.string();
    }

    static std::string Read(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder;
};

TEST_F(SystemProcessRunnerTest, PassesArgumentsFolderAndLogAndWaits) {
    const std::string tool = WriteScript(
        "for a in \"$@\"; do echo \"[$a]\"; done\n"
        "pwd\n"
        "echo oops >&2\n"
        "sleep 0.3\n"
        "echo done > finished\n"
        "exit 3\n");
    const fs::path log = folder / "tool.log";
    ProcessOutcome outcome =
        SystemProcesses().RunAndWait({tool, "velora-conversion-core  -i \"a b.avs\"   -y", (folder / "work dir").string(),
                                      log.string()});
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.exitCode, 3);
    // Waiting means the file written last exists as soon as the call returns.
    EXPECT_TRUE(fs::exists(folder / "work dir" / "finished"));
    // stdout and stderr share the one log, in the order written; the working folder is
    // canonicalised so that it compares equal to the resolved path pwd prints.
    EXPECT_EQ(Read(log), "[velora-conversion-core]\n[-i]\n[a b.avs]\n[-y]\n" +
                             fs::canonical(folder / "work dir").string() + "\noops\n");
}

TEST_F(SystemProcessRunnerTest, MissingProgramIsReportedAsNotStarted) {
    ProcessOutcome outcome = SystemProcesses().RunAndWait({(folder / "vcore.exe").string(), "-i x", "", ""});
    EXPECT_FALSE(outcome.started);
}

// The log's folder does not exist, so the log cannot be created; the program must still run and
// succeed.
TEST_F(SystemProcessRunnerTest, UnwritableLogDoesNotStopTheRun) {
    const std::string tool = WriteScript("echo ran > \"$1\"\n");
    const fs::path marker = folder / "ran";
    ProcessOutcome outcome =
        SystemProcesses().RunAndWait({tool, QuoteArgument(marker.string()), "", (folder / "missing/x.log").string()});
    EXPECT_TRUE(outcome.started);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(fs::exists(marker));
}

// Requests the stop once the tool has written its "started" file.
// Runs `tool` (which writes "started" in its folder once it is under way) and asks it to stop
// as soon as it has started.
ProcessOutcome RunAndStopOnceStarted(const std::string& tool, const fs::path& folder) {
    ProcessStop stop;
    // The path is captured by value and the stop by reference; the thread polls every 5 ms, so the
    // stop arrives shortly after the script is under way.
    std::thread stopper([started = folder / "started", &stop] {
        while (!fs::exists(started)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stop.Request();
    });
    // The working folder is the test folder, so the script's relative "started" file lands where
    // the watching thread looks.
    ProcessRequest request{tool, "", folder.string(), ""};
    request.stop = &stop;
    const ProcessOutcome outcome = SystemProcesses().RunAndWait(request);
    // Joined before returning because the thread refers to stop, which lives in this frame.
    stopper.join();
    return outcome;
}

// The stopping signals blocked in the caller, as the batch mode blocks them in every thread: the
// program must still end on SIGTERM.
TEST_F(SystemProcessRunnerTest, AStopEndsTheProgramWithSigtermThoughTheCallerBlocksIt) {
    const std::string tool = WriteScript("trap 'echo > got-term; exit 7' TERM\n"
                                         "echo > started\n"
                                         "while :; do sleep 0.05; done\n");
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    // The mask is restored afterwards, so later tests in this thread run with the caller's
    // previous mask.
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    const ProcessOutcome outcome = RunAndStopOnceStarted(tool, folder);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    EXPECT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.stopped);
    // Exit status 7 comes only from the trap, proving that SIGTERM reached the program and that
    // SIGKILL was not needed.
    EXPECT_EQ(outcome.exitCode, 7);
    EXPECT_TRUE(fs::exists(folder / "got-term"));
}

TEST_F(SystemProcessRunnerTest, AProgramThatIgnoresSigtermIsKilledAfterTheGracePeriod) {
    const std::string tool = WriteScript("trap '' TERM\n"
                                         "echo > started\n"
                                         "while :; do sleep 0.05; done\n");
    const ProcessOutcome outcome = RunAndStopOnceStarted(tool, folder);
    EXPECT_TRUE(outcome.stopped);
    // The script ignores SIGTERM, so the call lasts at least the grace period, and the status is
    // 128 + 9 = 137 for SIGKILL.
    EXPECT_EQ(outcome.exitCode, 128 + SIGKILL);
}

TEST_F(SystemProcessRunnerTest, NothingStartsWhileAStopIsRequestedAndAllRunsAgainAfterReset) {
    const std::string tool = WriteScript("echo ran > ran\n");
    ProcessStop stop;
    // Requested before the run, so the runner must refuse to start the program at all.
    stop.Request();
    ProcessRequest request{tool, "", folder.string(), ""};
    request.stop = &stop;
    ProcessOutcome outcome = SystemProcesses().RunAndWait(request);
    EXPECT_FALSE(outcome.started);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(fs::exists(folder / "ran"));

    // Reset withdraws the request, and the same request object then runs normally.
    stop.Reset();
    outcome = SystemProcesses().RunAndWait(request);
    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_TRUE(fs::exists(folder / "ran"));
}

}  // namespace
}  // namespace velora::platform
