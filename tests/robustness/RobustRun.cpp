/*
 * Runs the built program in a forked child under a watchdog and gives the robustness tests helpers
 * around it. RunProgram sends the child's stdout and stderr to two temporary files and polls the
 * child every 20 ms. Each round it passes the stderr so far to the options' hook, and once the
 * time limit passes it kills the child's whole process group. When the child has ended it reads
 * both files and the peak memory reported by wait4. RobustTest gives each test an empty folder of
 * its own, writes slide lists for batch runs, and checks the two expected outcomes: a video that
 * ffprobe can read, or a failure that leaves only allowed files behind.
 */
#include "RobustRun.h"

#include "core/encode/TestMedia.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace robust {

namespace {

// Reads with pread from offset 0, so it returns the whole file whatever the shared file offset is
// and does not move it. The child writes through the same open file, and this can be called again
// while it still does.
std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    off_t at = 0;
    ssize_t count;
    while ((count = pread(fd, buffer, sizeof buffer, at)) > 0) {
        text.append(buffer, size_t(count));
        at += count;
    }
    return text;
}

// Runs only in the forked child and never returns: it becomes the program, or exits with 126 when
// setup fails or 127 when exec fails. setpgid makes the child lead a new process group, which is
// what lets the watchdog kill it and all its descendants at once.
[[noreturn]] void StartChild(const std::vector<std::string>& argv, const RunOptions& options, int outFd, int errFd) {
    setpgid(0, 0);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    int devNull = open("/dev/null", O_RDONLY);
    // Standard input comes from /dev/null, so a program that reads it gets end of file at once
    // instead of waiting.
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    // Without a display the making leaves the session's screen timeouts alone.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (!options.workingFolder.empty() && chdir(options.workingFolder.c_str()) != 0) _exit(126);
    if (options.asUser) {
        setenv("HOME", "/tmp", 1);
        // Supplementary groups and the group id are dropped before the user id, because once
        // setuid has given up root the other two calls would be refused.
        if (setgroups(0, nullptr) != 0 || setgid(*options.asUser) != 0 || setuid(*options.asUser) != 0) _exit(126);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // execv does no PATH search, so argv[0] must be a path to the program.
    execv(args[0], args.data());
    _exit(127);
}

}  // namespace

RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
    RunResult result;
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    if (!out || !err) {
        result.err = "no temporary file for the output";
        return result;
    }
    const pid_t child = fork();
    // Only the parent goes on past this line.
    if (child == 0) StartChild(argv, options, fileno(out), fileno(err));

    const auto started = std::chrono::steady_clock::now();
    bool hookDone = !options.whileRunning;
    int status = 0;
    rusage usage{};
    while (true) {
        // With WNOHANG this returns 0 while the child runs, so the loop polls instead of blocking;
        // status and usage are filled once the child is reaped.
        const pid_t ended = wait4(child, &status, WNOHANG, &usage);
        if (ended == child) break;
        if (ended < 0 && errno != EINTR) break;
        // The hook runs each round until it first returns false, and is not called after that.
        if (!hookDone) hookDone = !options.whileRunning(child, ReadAll(fileno(err)));
        if (std::chrono::steady_clock::now() - started > options.limit) {
            // The whole group: the conversion core the program started goes too.
            kill(-child, SIGKILL);
            // Reaps the killed child so that its status and usage get filled.
            wait4(child, &status, 0, &usage);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child ended by a signal leaves exitCode at -1 and sets signal; a normal exit leaves signal
    // at 0.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    // On Linux ru_maxrss is in kilobytes and covers the child and the descendants it waited for.
    result.peakKilobytes = usage.ru_maxrss;
    result.out = ReadAll(fileno(out));
    result.err = ReadAll(fileno(err));
    // A file from tmpfile is removed when it is closed.
    std::fclose(out);
    std::fclose(err);
    return result;
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string ShellOutput(const std::string& command) {
    std::string text;
    vcore::test::RunForOutput(command, &text);
    return text;
}

std::string Quoted(const std::string& text) { return vcore::test::ShellQuoted(text); }

std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string id = entry.path().filename().string();
        // Only the all-digit entries of /proc are processes.
        if (id.find_first_not_of("0123456789") != std::string::npos) continue;
        // stat: "pid (comm) state ppid ..."; the name may hold blanks, so read from the last ')'.
        const std::string stat = ReadFile(entry.path() / "stat");
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        // After the last ')' come the state and then the parent's id.
        rest >> state >> ppid;
        // The kernel keeps at most 15 characters of a program name, so a longer name is compared
        // by its first 15.
        if (ppid == parent && stat.substr(open + 1, close - open - 1) == name.substr(0, 15))
            found.push_back(pid_t(std::stoi(id)));
    }
    return found;
}

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload makes a missing folder give an empty list instead of throwing.
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    // Sorting makes the result independent of the directory's own order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void RobustTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterised tests carry '/' in their names, as in "SlideList/EmptyShows", which would
    // otherwise add folder levels.
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    folder_ = fs::path(VELORA_TEST_TMP) / "robustness" / name;
    // Removing first gives every run an empty folder, even when an earlier run left files behind.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
}

bool RobustTest::ProgramIsBuilt() const {
    // Counts as built only when all seven files are present in kProgramFolder.
    for (const char* name : {"velora", "vcore.exe", "TransAll.dll", "zoom.dll", "vsfilter.dll", "mpaSource.dll", "bg.jpg"})
        if (!fs::exists(kProgramFolder / name)) return false;
    return true;
}

RunResult RobustTest::Batch(const std::vector<std::string>& slideLines, const fs::path& output,
                            const std::vector<std::string>& extra, const RunOptions& options) {
    const fs::path slides = folder_ / "show.slides";
    {
        // The inner scope closes the file, flushing it, before the program reads it.
        std::ofstream file(slides, std::ios::binary);
        for (const std::string& line : slideLines) file << line << '\n';
    }
    std::vector<std::string> argv = {(kProgramFolder / "velora").string(), "--batch", slides.string(),
                                     "--output", output.string(), "--format", "4"};
    // Extra arguments follow the fixed ones.
    argv.insert(argv.end(), extra.begin(), extra.end());
    return RunProgram(argv, options);
}

fs::path RobustTest::SmallPicture(const std::string& name, const std::string& colour) {
    const fs::path path = folder_ / name;
    // EXPECT, not ASSERT: the path is returned even when ffmpeg fails, and the test that uses it
    // then fails on its own.
    EXPECT_TRUE(Shell("ffmpeg -v error -y -f lavfi -i color=c=" + colour + ":s=64x48 -frames:v 1 " +
                      Quoted(path.string())));
    return path;
}

void RobustTest::ExpectVideoMade(const RunResult& run, const fs::path& output, bool withSound) {
    EXPECT_FALSE(run.timedOut) << "the making hung";
    ASSERT_EQ(run.exitCode, 0) << "stderr:\n" << run.err;
    std::string printed = run.out;
    while (!printed.empty() && printed.back() == '\n') printed.pop_back();
    const fs::path video(printed);
    ASSERT_TRUE(fs::exists(video)) << printed;
    // Canonical paths make the comparison hold when either side is written through links or '..'.
    EXPECT_EQ(fs::canonical(video.parent_path()), fs::canonical(output));
    const std::string probe = ShellOutput("ffprobe -v error -show_entries stream=codec_type:format=duration "
                                          "-of default=noprint_wrappers=1 " + Quoted(video.string()));
    EXPECT_NE(probe.find("codec_type=video"), std::string::npos) << probe;
    if (withSound) {
        EXPECT_NE(probe.find("codec_type=audio"), std::string::npos) << probe;
    }
    const size_t at = probe.find("duration=");
    ASSERT_NE(at, std::string::npos) << probe;
    // 9 is the length of "duration="; atof reads the seconds that follow, which must exceed one.
    EXPECT_GT(std::atof(probe.c_str() + at + 9), 1.0) << probe;
}

void RobustTest::ExpectCleanFailure(const RunResult& run, const fs::path& output,
                                    const std::vector<std::string>& allowed) {
    EXPECT_FALSE(run.timedOut) << "the making hung";
    EXPECT_EQ(run.signal, 0) << "the program died of a signal\nstderr:\n" << run.err;
    EXPECT_EQ(run.exitCode, 1) << "stderr:\n" << run.err;
    EXPECT_TRUE(run.out.empty()) << "a failed making names no video: " << run.out;
    // Every entry other than the kept work folder must be one of the allowed names.
    for (const std::string& name : Entries(output)) {
        if (name == "velora") continue;  // the work folder is kept after a failure, for its log
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), name), allowed.end())
            << "left in the output folder: " << name;
    }
}

}  // namespace robust
