// The desktop's inhibitors over D-Bus: the session's org.freedesktop.ScreenSaver keeps the
// screen on, logind's Inhibit ("idle:sleep") keeps the machine from suspending for as long as
// the file descriptor it returns stays open. A bus or a service that is not there is skipped
// quietly: the X11 timeouts still do their part.
#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

#include <mutex>
#include <optional>

#include "platform/SleepInhibitor.h"

namespace velora {

class DesktopInhibitor : public platform::SleepInhibitor {
public:
    // The user's session bus and the system bus.
    DesktopInhibitor();
    // Given buses, for tests with a private bus.
    DesktopInhibitor(const QDBusConnection& session, const QDBusConnection& system);
    ~DesktopInhibitor() override;

    bool Hold(const std::string& reason) override;
    void Release() override;

    bool HoldsScreenSaver() const;
    bool HoldsSleep() const;

private:
    QDBusConnection session_;
    QDBusConnection system_;
    mutable std::mutex lock_;
    std::optional<uint> screenSaverCookie_;
    QDBusUnixFileDescriptor sleepLock_;   // logind releases its inhibitor when this closes
};

}  // namespace velora
