#pragma once

#include <thread>
#include <utility>

namespace velora::platform {

// Lowers the calling thread to the idle end of the scheduler (nice 19). Processes the thread
// starts afterwards inherit it, so the conversion core never competes with the desktop.
void LowerCurrentThreadToIdle();

// Starts work on a new thread that first lowers itself to idle priority.
template <typename Work>
std::thread StartIdleThread(Work work) {
    return std::thread([work = std::move(work)]() mutable {
        LowerCurrentThreadToIdle();
        work();
    });
}

}  // namespace velora::platform
