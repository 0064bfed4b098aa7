// Keeps the display awake for as long as a making runs: the low-power, power-off and
// screen-saver timeouts of the running session are read and set to 0 on construction and put
// back, in the same order, on destruction, whatever the making's outcome. The desktop's idle and
// sleep inhibitors are held for the same time.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/SleepInhibitor.h"
#include "platform/SystemTimeouts.h"

namespace velora {

class CDisableScreenSave {
public:
    explicit CDisableScreenSave(platform::SystemTimeouts& timeouts = platform::SessionTimeouts(),
                                platform::SleepInhibitor& inhibitor = platform::SessionInhibitor());
    virtual ~CDisableScreenSave();

    CDisableScreenSave(const CDisableScreenSave&) = delete;
    CDisableScreenSave& operator=(const CDisableScreenSave&) = delete;

private:
    platform::SystemTimeouts& timeouts_;
    platform::SleepInhibitor& inhibitor_;
    std::unique_ptr<int32_t[]> saved_;  // one value per timeout, in the order of kTimeoutOrder
    bool present_[3] = {};              // a session without the timeout has nothing to restore
};

}  // namespace velora
