// Everything a making or preview worker works with: the window, the encoder, the job and the
// two flags the window shares with it, and the operating-system pieces (replaceable in tests).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "COMMON/CEncoderCntl.h"
#include "model/BuildMakeJob.h"
#include "job/MakingWindow.h"
#include "platform/Process.h"
#include "platform/Shutdown.h"
#include "platform/SleepInhibitor.h"
#include "platform/SystemTimeouts.h"

namespace velora {

class MakingProgress;

// Null members mean the real system piece.
struct WorkerPlatform {
    platform::SystemTimeouts* timeouts = nullptr;
    platform::SystemShutdown* shutdown = nullptr;
    std::function<int(const std::string&)> shellOpen;  // returns the shell's result code
    platform::ProcessRunner* player = nullptr;          // starts the preview player
    platform::SleepInhibitor* inhibitor = nullptr;      // null: the session's

    platform::SystemTimeouts& Timeouts() const;
    platform::SystemShutdown& Shutdown() const;
    int ShellOpen(const std::string& target) const;
    platform::ProcessRunner& Player() const;
    platform::SleepInhibitor& Inhibitor() const { return inhibitor ? *inhibitor : platform::SessionInhibitor(); }
};

struct WorkerContext {
    MakingWindow& window;
    CEncoderCntl& encoder;
    MakeJob& job;             // complete before the worker starts; its slides are freed at the end
    std::atomic<int>& busy;   // 1 while the progress animation is to run
    std::atomic<int>& stage;  // kStage...
    std::string outputFolder;   // the window's output folder, ending in a separator
    std::string programFolder;  // ends in a separator; the preview player lives there
    WorkerPlatform platform;
    std::chrono::milliseconds animationPeriod{100};
    // The bar's real progress, fed by the encoder's progress callback; null: the worker keeps
    // one of its own, which only the animation draws into.
    MakingProgress* progress = nullptr;
};

}  // namespace velora
