/*
 * Each accessor checks its member at the call and falls back to the platform's session- or
 * machine-wide piece; shellOpen, a std::function, falls back when it is empty.
 */
#include "job/WorkerContext.h"

#include "platform/ShellOpen.h"

namespace velora {

platform::SystemTimeouts& WorkerPlatform::Timeouts() const {
    return timeouts ? *timeouts : platform::SessionTimeouts();
}

platform::SystemShutdown& WorkerPlatform::Shutdown() const {
    return shutdown ? *shutdown : platform::MachineShutdown();
}

int WorkerPlatform::ShellOpen(const std::string& target) const {
    return shellOpen ? shellOpen(target) : platform::ShellOpen(target);
}

platform::ProcessRunner& WorkerPlatform::Player() const {
    return player ? *player : platform::SystemProcesses();
}

}  // namespace velora
