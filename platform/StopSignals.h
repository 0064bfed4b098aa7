// SIGINT, SIGTERM and SIGHUP taken as a request to stop, for a program that must clean up
// before it ends (the batch mode: its conversion core, the half-written video, the work folder).
// The signals are blocked and read by a thread of their own through a signalfd, so nothing but
// the kernel runs at the moment a signal arrives; the thread then calls onSignal, an ordinary
// function that may take locks and write files.
#pragma once

#include <atomic>
#include <functional>
#include <signal.h>
#include <thread>

namespace velora::platform {

class StopSignals {
public:
    // Blocks the three signals in the calling thread, which every thread started afterwards
    // inherits; create it before any other thread of the program. onSignal runs on the
    // watching thread for each signal that arrives.
    explicit StopSignals(std::function<void(int signal)> onSignal);
    // Stops watching and restores the calling thread's signal mask.
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first signal that arrived; 0 while none did.
    int Received() const { return received_.load(); }

private:
    void Watch();

    std::function<void(int)> onSignal_;
    std::atomic<int> received_{0};
    sigset_t previousMask_;
    int signals_ = -1;   // the signalfd
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

// The exit code of a program ended by a signal, as a shell reports it: 128 + the signal.
constexpr int ExitCodeForSignal(int signal) { return 128 + signal; }

}  // namespace velora::platform
