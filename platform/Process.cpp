#include "platform/Process.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velora::platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Owns one file descriptor for the length of a spawn.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

std::vector<std::string> SplitParameterText(std::string_view text) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (!quoted && IsBlank(c)) {
            if (inArgument) arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == '\\') {
            size_t backslashes = 0;
            while (i < text.size() && text[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < text.size() && text[i] == '"') {
                current.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(backslashes, '\\');
            }
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        else
            current += c;
        ++i;
    }
    if (inArgument) arguments.push_back(std::move(current));
    return arguments;
}

std::string QuoteArgument(std::string_view value) {
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : value) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    // Backslashes right before the closing quote would escape it.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

ProcessOutcome SystemProcessRunner::RunAndWait(const ProcessRequest& request) {
    std::vector<std::string> arguments = SplitParameterText(request.parameters);
    arguments.insert(arguments.begin(), request.program);
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    SpawnActions actions;
    FileDescriptor input(open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (input.get() >= 0) posix_spawn_file_actions_adddup2(actions.get(), input.get(), STDIN_FILENO);
    // The log is opened here rather than as a spawn action, so that a log that cannot be
    // created costs only the diagnosis, never the run.
    FileDescriptor log(request.logFile.empty()
                           ? -1
                           : open(request.logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (log.get() >= 0) {
        posix_spawn_file_actions_adddup2(actions.get(), log.get(), STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(actions.get(), log.get(), STDERR_FILENO);
    }
    if (!request.workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(actions.get(), request.workingFolder.c_str());

    pid_t child = 0;
    if (posix_spawn(&child, request.program.c_str(), actions.get(), nullptr, argv.data(), environ) != 0)
        return {};

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return {true, -1};
    }
    return {true, ExitCodeOf(status)};
}

ProcessRunner& SystemProcesses() {
    static SystemProcessRunner runner;
    return runner;
}

}  // namespace velora::platform
