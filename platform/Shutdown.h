// Shutting the computer down after a making, when the user asked for it.
#pragma once

#include "platform/Process.h"

namespace velora::platform {

class SystemShutdown {
public:
    virtual ~SystemShutdown() = default;
    // Asks the system to power off; false when the request could not be made.
    virtual bool RequestShutdown() = 0;
};

// The real request: `systemctl poweroff`, started through a process runner so that tests can
// see what would be started without starting it.
class SystemctlShutdown final : public SystemShutdown {
public:
    explicit SystemctlShutdown(ProcessRunner& processes = SystemProcesses());
    bool RequestShutdown() override;

private:
    ProcessRunner& processes_;
};

// Where systemctl lives: the first PATH entry that holds it, else /usr/bin/systemctl.
std::string SystemctlPath();

// The process-wide real shutdown.
SystemShutdown& MachineShutdown();

}  // namespace velora::platform
