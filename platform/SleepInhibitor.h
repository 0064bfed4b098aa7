// Asks the desktop not to blank the screen or suspend the machine while a making runs: on a
// Wayland or GNOME session the X11 timeouts alone do not stop a laptop from going to sleep in
// the middle of a long making. The program installs the desktop's implementation at start-up;
// without one (no desktop bus, tests) holding does nothing.
#pragma once

#include <string>

namespace velora::platform {

class SleepInhibitor {
public:
    virtual ~SleepInhibitor() = default;
    // Takes the desktop's inhibitors for `reason`; false when none could be had.
    virtual bool Hold(const std::string& reason) = 0;
    // Gives back whatever Hold took; nothing when nothing is held.
    virtual void Release() = 0;
};

// The installed inhibitor, or one that does nothing.
SleepInhibitor& SessionInhibitor();
// Installs the process's inhibitor (null: back to doing nothing); it must outlive its use.
void InstallSessionInhibitor(SleepInhibitor* inhibitor);

}  // namespace velora::platform
