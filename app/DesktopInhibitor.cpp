/*
 * Asks the desktop to keep the screen on and the machine awake, and lets go again on Release. Hold
 * asks the session bus's screen saver for a cookie and logind on the system bus for a file
 * descriptor, each only if not already held, so repeated calls do not stack. Release hands the
 * cookie back and drops the descriptor. One mutex guards both, so these calls may come from a
 * worker thread.
 */
#include "app/DesktopInhibitor.h"

#include <QDBusMessage>
#include <QDBusReply>

namespace velora {

namespace {

constexpr const char* kApplicationName = "Velora";
// A desktop that does not answer within this time is taken to have no such service.
constexpr int kCallTimeoutMs = 3000;

bool Usable(const QDBusConnection& bus) { return bus.isConnected(); }

// A plain call, without the introspection a QDBusInterface would first make.
QDBusMessage Call(const QDBusConnection& bus, const char* service, const char* path, const char* interface,
                  const char* method, const QList<QVariant>& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // Blocks for up to the timeout. No answer or an error comes back as an error message, which
    // the caller's QDBusReply sees as invalid.
    return bus.call(message, QDBus::Block, kCallTimeoutMs);
}

constexpr const char* kScreenSaver = "org.freedesktop.ScreenSaver";
constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";

}  // namespace

DesktopInhibitor::DesktopInhibitor() : DesktopInhibitor(QDBusConnection::sessionBus(), QDBusConnection::systemBus()) {}

DesktopInhibitor::DesktopInhibitor(const QDBusConnection& session, const QDBusConnection& system)
    : session_(session), system_(system) {}

DesktopInhibitor::~DesktopInhibitor() { Release(); }

bool DesktopInhibitor::Hold(const std::string& text) {
    std::lock_guard guard(lock_);
    const QString reason = QString::fromStdString(text);
    if (Usable(session_) && !screenSaverCookie_) {
        const QDBusReply<uint> cookie = Call(session_, kScreenSaver, kScreenSaverPath, kScreenSaver, "Inhibit",
                                             {QString(kApplicationName), reason});
        if (cookie.isValid()) screenSaverCookie_ = cookie.value();
    }
    if (Usable(system_) && !sleepLock_.isValid()) {
        // The "idle:sleep" kinds with "block" mode hold off both idling and suspend until the
        // returned descriptor is closed.
        const QDBusReply<QDBusUnixFileDescriptor> fd =
            Call(system_, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                 "Inhibit", {QString("idle:sleep"), QString(kApplicationName), reason, QString("block")});
        if (fd.isValid()) sleepLock_ = fd.value();
    }
    // True when either inhibitor is held, so one missing service does not make Hold fail.
    return screenSaverCookie_.has_value() || sleepLock_.isValid();
}

void DesktopInhibitor::Release() {
    std::lock_guard guard(lock_);
    if (screenSaverCookie_ && Usable(session_)) {
        Call(session_, kScreenSaver, kScreenSaverPath, kScreenSaver, "UnInhibit", {*screenSaverCookie_});
    }
    // Cleared even when the session bus is gone or the call fails, so a later Hold asks afresh.
    screenSaverCookie_.reset();
    // Closing our copy of the descriptor ends logind's inhibitor.
    sleepLock_ = QDBusUnixFileDescriptor();
}

bool DesktopInhibitor::HoldsScreenSaver() const {
    std::lock_guard guard(lock_);
    return screenSaverCookie_.has_value();
}

bool DesktopInhibitor::HoldsSleep() const {
    std::lock_guard guard(lock_);
    return sleepLock_.isValid();
}

}  // namespace velora
