/*
 * Runs an external program on POSIX and waits for it. The parameter text is split into argv by a
 * quote-and-backslash rule, and the child gets /dev/null as input, an optional log for both
 * outputs, an optional working folder and default signal handling. posix_spawn starts it. Without
 * a ProcessStop the wait is a blocking waitpid; with one, a loop polls the child's pidfd and the
 * stop's wake descriptor, sends SIGTERM on request and SIGKILL once the grace period ends. A death
 * by signal n is reported as exit code 128 + n.
 */
#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/ProcessStop.h"

extern char** environ;

namespace velora::platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Owns one file descriptor for the length of a spawn.
class FileDescriptor {
public:
    // A negative descriptor is held but never closed, so a failed open() can be wrapped as it is.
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
    // posix_spawn_file_actions_t must be initialised before use and destroyed after; this pairs
    // the two calls with the object's lifetime.
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
public:
    SpawnAttributes() {
        posix_spawnattr_init(&attributes_);
        // The batch mode blocks the stopping signals in its threads to take them in one place;
        // the program must still end on them, and a hangup ignored by nohup is not ours to pass on.
        sigset_t none, stopping;
        sigemptyset(&none);
        sigemptyset(&stopping);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&stopping, signal);
        posix_spawnattr_setsigmask(&attributes_, &none);
        posix_spawnattr_setsigdefault(&attributes_, &stopping);
        // Without these flags the mask and the default set above are not applied to the child.
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // SIGTERM (15) gives 143. A status that is neither an exit nor a signal gives -1.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int WaitBlocking(pid_t child) {
    int status = 0;
    // A signal can interrupt waitpid; only EINTR is retried.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return ExitCodeOf(status);
}

// Waits for the child, watching the stop as well. A process descriptor lets poll() see the
// child's end; on a kernel without one the child is looked at every few milliseconds.
ProcessOutcome WaitOrStop(pid_t child, ProcessStop& stop) {
    using Clock = std::chrono::steady_clock;
    // The call returns -1 on a kernel without pidfd_open. The guard closes only a valid
    // descriptor, and the loop then falls back to timed polls.
    const int exited = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    FileDescriptor exitedGuard(exited);
    bool terminated = false;
    Clock::time_point killAt{};
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        // With WNOHANG, waitpid returns 0 while the child still runs.
        if (done == child) return {true, ExitCodeOf(status), terminated};
        if (done < 0 && errno != EINTR) return {true, -1, terminated};

        // SIGTERM is sent only once, and the SIGKILL deadline is set from that moment.
        if (!terminated && stop.Requested()) {
            kill(child, SIGTERM);
            terminated = true;
            killAt = Clock::now() + ProcessStop::kGracePeriod;
        }
        if (terminated && Clock::now() >= killAt) {
            kill(child, SIGKILL);
            // After SIGKILL the wait blocks, because the child can no longer refuse to end.
            return {true, WaitBlocking(child), true};
        }

        pollfd watched[2];
        nfds_t count = 0;
        if (exited >= 0) watched[count++] = {exited, POLLIN, 0};
        // Once SIGTERM is sent the stop's descriptor is no longer watched; only the child's end
        // and the deadline wake the loop.
        if (!terminated && stop.WakeDescriptor() >= 0) watched[count++] = {stop.WakeDescriptor(), POLLIN, 0};
        int timeout = -1;
        if (terminated)
            timeout = int(std::chrono::ceil<std::chrono::milliseconds>(killAt - Clock::now()).count());
        // Without a pidfd the child is checked at least every 20 ms. With nothing to watch, poll
        // serves only as a sleep.
        if (exited < 0) timeout = timeout < 0 ? 20 : std::min(timeout, 20);
        poll(watched, count, timeout);
    }
}

}  // namespace

// Blanks split arguments outside quotes; a quote toggles quoting and is dropped. A run of n
// backslashes before a quote gives n/2 backslashes, and an odd n makes the quote literal. For
// example, `"a b" c` gives [a b] [c], `a\"b` gives [a"b], and `""` gives one empty argument
// because inArgument is already set.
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

// The inverse of SplitParameterText for one argument: `a"b` becomes `"a\"b"`, and `c:\dir\`
// becomes `"c:\dir\\"`.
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
    // The program itself becomes argv[0], ahead of the split parameters.
    arguments.insert(arguments.begin(), request.program);
    std::vector<char*> argv;
    // argv points into the strings held by arguments, which must stay alive until posix_spawn has
    // returned.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    SpawnActions actions;
    FileDescriptor input(open("/dev/null", O_RDONLY | O_CLOEXEC));
    // If /dev/null cannot be opened, the child inherits this process's input.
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

    // This check comes after the setup, so a stop requested before the start spawns nothing and is
    // reported as stopped.
    if (request.stop && request.stop->Requested()) return {false, -1, true};
    SpawnAttributes attributes;
    pid_t child = 0;
    if (posix_spawn(&child, request.program.c_str(), actions.get(), attributes.get(), argv.data(), environ) != 0)
        return {};
    if (request.stop) return WaitOrStop(child, *request.stop);
    return {true, WaitBlocking(child)};
}

// One runner for the process, built on first call; C++ makes that initialisation thread-safe.
ProcessRunner& SystemProcesses() {
    static SystemProcessRunner runner;
    return runner;
}

}  // namespace velora::platform
