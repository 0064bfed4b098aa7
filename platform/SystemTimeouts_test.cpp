/*
 * Tests the X11 timeouts on a private Xvfb display at :87 by writing each kind, reading it back
 * and then setting it to 0. Also checks that LowerCurrentThreadToIdle moves only the calling
 * thread to nice 19.
 */
#include "platform/SystemTimeouts.h"
#include "platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace velora::platform {
namespace {

// A private X server, so the test never touches the timeouts of a real desktop session.
class PrivateXServer {
public:
    PrivateXServer() {
        // Without Xvfb, pid_ stays 0, so running() is false and the test is skipped.
        if (access("/usr/bin/Xvfb", X_OK) != 0) return;
        const char* argv[] = {"Xvfb", ":87", "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
        if (posix_spawn(&pid_, "/usr/bin/Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        // Waits up to 50 × 100 ms, that is 5 s, for the server's socket to appear.
        for (int i = 0; i < 50 && pid_ && access("/tmp/.X11-unix/X87", F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ~PrivateXServer() {
        if (!pid_) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    bool running() const { return pid_ != 0 && access("/tmp/.X11-unix/X87", F_OK) == 0; }

private:
    pid_t pid_ = 0;
};

TEST(SystemTimeouts, WrittenValuesReadBackAndRestore) {
    PrivateXServer server;
    if (!server.running()) GTEST_SKIP() << "Xvfb is not available";
    // DISPLAY must be set before the first SessionTimeouts call, which opens the display once and
    // keeps it for the rest of the process.
    setenv("DISPLAY", ":87", 1);
    SystemTimeouts& timeouts = SessionTimeouts();

    const TimeoutKind kinds[] = {TimeoutKind::LowPower, TimeoutKind::PowerOff, TimeoutKind::ScreenSaver};
    const int32_t values[] = {300, 900, 600};
    ASSERT_TRUE(timeouts.Has(TimeoutKind::ScreenSaver));
    for (int i = 0; i < 3; ++i) timeouts.Write(kinds[i], values[i]);
    for (int i = 0; i < 3; ++i) {
        // The server may lack DPMS, so only the kinds it has are compared with the written values.
        if (timeouts.Has(kinds[i])) {
            EXPECT_EQ(timeouts.Read(kinds[i]), values[i]);
        }
    }

    // A kind without DPMS also reads 0, so the zero check needs no Has.
    for (TimeoutKind kind : kinds) timeouts.Write(kind, 0);
    for (TimeoutKind kind : kinds) EXPECT_EQ(timeouts.Read(kind), 0);
}

TEST(ThreadPriority, IdleThreadRunsAtNice19) {
    int nice = -100;
    std::thread worker([&] {
        LowerCurrentThreadToIdle();
        nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    });
    worker.join();
    EXPECT_EQ(nice, 19);
    // The main thread keeps its own priority, which shows that the change reached the worker
    // alone.
    EXPECT_NE(getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))), 19);
}

}  // namespace
}  // namespace velora::platform
