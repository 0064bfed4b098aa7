// The display's power-saving and screen-saver timeouts of the running session. A making keeps
// them at 0 so a long encode is not interrupted by a blanked or suspended screen.
#pragma once

#include <cstdint>

namespace velora::platform {

enum class TimeoutKind { LowPower, PowerOff, ScreenSaver };

class SystemTimeouts {
public:
    virtual ~SystemTimeouts() = default;
    // False when the session has no such timeout (no display, or a display without DPMS).
    virtual bool Has(TimeoutKind kind) = 0;
    // Seconds; 0 means the timeout is off.
    virtual int32_t Read(TimeoutKind kind) = 0;
    // Changes the running session only; nothing is written to the user's profile.
    virtual void Write(TimeoutKind kind, int32_t seconds) = 0;
};

// The session's timeouts: X11 DPMS and screen saver when a display can be opened; without a
// display there is nothing to save or restore, and every timeout reads 0.
SystemTimeouts& SessionTimeouts();

}  // namespace velora::platform
