/*
 * Blocks SIGINT, SIGTERM and SIGHUP and reads them from a signalfd on a watcher thread, which
 * records the first one in received_ and passes each one to onSignal_. The destructor wakes that
 * thread through a pipe, joins it, closes the descriptors and puts back the mask that was in force
 * before.
 */
#include "platform/StopSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace velora::platform {

namespace {

sigset_t StoppingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
    return set;
}

}  // namespace

StopSignals::StopSignals(std::function<void(int signal)> onSignal) : onSignal_(std::move(onSignal)) {
    const sigset_t set = StoppingSignals();
    pthread_sigmask(SIG_BLOCK, &set, &previousMask_);
    signals_ = signalfd(-1, &set, SFD_CLOEXEC);
    // Without the pipe the thread could never be told to end, so no thread is started.
    if (pipe2(wake_, O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
    if (signals_ >= 0 && wake_[0] >= 0) thread_ = std::thread([this] { Watch(); });
}

StopSignals::~StopSignals() {
    if (wake_[1] >= 0) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = write(wake_[1], &wake, 1);
    }
    if (thread_.joinable()) thread_.join();
    for (int fd : {signals_, wake_[0], wake_[1]})
        if (fd >= 0) close(fd);
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void StopSignals::Watch() {
    for (;;) {
        pollfd watched[2] = {{signals_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) continue;
        // The destructor's byte on the pipe ends the loop, even while a signal is still waiting to
        // be read.
        if (watched[1].revents) return;
        signalfd_siginfo info{};
        if (read(signals_, &info, sizeof info) != ssize_t(sizeof info)) continue;
        const int signal = int(info.ssi_signo);
        int none = 0;
        // Only the first signal is kept, because the exchange succeeds only while received_ is
        // still 0.
        received_.compare_exchange_strong(none, signal);
        if (onSignal_) onSignal_(signal);
    }
}

}  // namespace velora::platform
