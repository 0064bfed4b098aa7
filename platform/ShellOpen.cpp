#include "platform/ShellOpen.h"

#include "platform/Process.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <cstdlib>

extern char** environ;

namespace velora::platform {
namespace {

struct Overrides {
    std::mutex lock;
    std::function<int(const std::string&)> replacement;
    std::string program = "xdg-open";
};

Overrides& TheOverrides() {
    static Overrides overrides;
    return overrides;
}

struct CodeMapping {
    int code;
    int result;
};

// xdg-open's exit codes: 1 bad arguments, 2 file missing, 3 a needed tool missing,
// 4 the action failed (typically no application for the type).
constexpr std::array<CodeMapping, 4> kExitCodes{{
    {1, kShellNoAssociation},
    {2, kShellFileNotFound},
    {3, kShellNoAssociation},
    {4, kShellNoAssociation},
}};

// errno of a failed start or of a missing local file.
constexpr std::array<CodeMapping, 6> kErrnos{{
    {ENOENT, kShellFileNotFound},
    {ENOTDIR, kShellPathNotFound},
    {EACCES, kShellAccessDenied},
    {EPERM, kShellAccessDenied},
    {ENOMEM, kShellOutOfMemory},
    {EAGAIN, kShellOutOfMemory},
}};

template <size_t N>
int Lookup(const std::array<CodeMapping, N>& table, int code, int otherwise) {
    for (const CodeMapping& row : table)
        if (row.code == code) return row.result;
    return otherwise;
}

bool LooksLikeAddress(const std::string& target) {
    size_t colon = target.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i)
        if (!std::isalnum(static_cast<unsigned char>(target[i])) && target[i] != '+' &&
            target[i] != '-' && target[i] != '.')
            return false;
    return true;
}

// 0 when the local target exists, else the shell result that explains why not.
int CheckLocalTarget(const std::string& target) {
    struct stat info {};
    if (stat(target.c_str(), &info) == 0) return 0;
    if (errno != ENOENT) return Lookup(kErrnos, errno, kShellFileNotFound);
    std::filesystem::path parent = std::filesystem::path(target).parent_path();
    std::error_code ignored;
    bool parentExists = parent.empty() || std::filesystem::is_directory(parent, ignored);
    return parentExists ? kShellFileNotFound : kShellPathNotFound;
}

// Starts arguments[0] with the arguments and gives it a moment: an early exit reports the
// program's verdict, a program still running after that has taken the request over.
int RunOpener(const std::vector<std::string>& arguments, int resultWhenMissing) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string& program = arguments.front();
    // Without a desktop, xdg-open may fall back to a text-mode browser; it must not take the
    // terminal's input from the program that started it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    int error = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error == ENOENT) return resultWhenMissing;
    if (error != 0) return Lookup(kErrnos, error, kShellNoAssociation);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return kShellOpenSucceeded;
            int code = WIFEXITED(status) ? WEXITSTATUS(status) : 4;
            return Lookup(kExitCodes, code, kShellNoAssociation);
        }
        if (done < 0) return kShellOpenSucceeded;   // reaped elsewhere; it was started
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Still running: the application is up. Reap it whenever it ends.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return kShellOpenSucceeded;
}

}  // namespace

int ShellOpen(const std::string& target) {
    std::function<int(const std::string&)> replacement;
    std::string program;
    {
        Overrides& overrides = TheOverrides();
        std::lock_guard guard(overrides.lock);
        replacement = overrides.replacement;
        program = overrides.program;
    }
    if (replacement) return replacement(target);
    if (target.empty()) return kShellFileNotFound;
    if (!LooksLikeAddress(target))
        if (int refused = CheckLocalTarget(target)) return refused;
    // Without xdg-open nothing is associated with anything.
    return RunOpener({program, target}, kShellNoAssociation);
}

std::string RegisteredBrowserCommand() {
    const char* browsers = std::getenv("BROWSER");
    if (!browsers) return {};
    std::string command = browsers;
    command = command.substr(0, command.find(':'));
    for (size_t at = command.find("%s"); at != std::string::npos; at = command.find("%s", at))
        command.replace(at, 2, "%1");
    return command;
}

int StartCommandLine(const std::string& commandLine) {
    std::vector<std::string> arguments = SplitParameterText(commandLine);
    if (arguments.empty()) return kShellFileNotFound;
    return RunOpener(arguments, kShellFileNotFound);
}

void SetShellOpenForTesting(std::function<int(const std::string&)> replacement) {
    Overrides& overrides = TheOverrides();
    std::lock_guard guard(overrides.lock);
    overrides.replacement = std::move(replacement);
}

void SetShellOpenProgramForTesting(const std::string& program) {
    Overrides& overrides = TheOverrides();
    std::lock_guard guard(overrides.lock);
    overrides.program = program.empty() ? "xdg-open" : program;
}

}  // namespace velora::platform
