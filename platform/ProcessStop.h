// A request to stop the helper programs of one making or preview. The window's Stop button
// and the batch mode's signal watcher set it from their own threads; the process runner that
// is waiting for a program then ends it (SIGTERM, and SIGKILL when it is still there after a
// grace period) and starts no further program until the request is withdrawn for the next
// making.
#pragma once

#include <atomic>
#include <chrono>

namespace velora::platform {

class ProcessStop {
public:
    // How long a program may take to clean up after SIGTERM before it is killed.
    static constexpr std::chrono::milliseconds kGracePeriod{3000};

    ProcessStop();
    ~ProcessStop();
    ProcessStop(const ProcessStop&) = delete;
    ProcessStop& operator=(const ProcessStop&) = delete;

    // Any thread; only an atomic store and one write(), so a signal handler may call it too.
    void Request();
    // Withdraws the request before the next making.
    void Reset();
    bool Requested() const { return requested_.load(); }
    // Readable once a stop was requested, for a runner that waits with poll().
    int WakeDescriptor() const { return pipe_[0]; }

private:
    std::atomic<bool> requested_{false};
    int pipe_[2] = {-1, -1};
};

}  // namespace velora::platform
