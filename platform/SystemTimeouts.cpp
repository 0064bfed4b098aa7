#include "platform/SystemTimeouts.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <mutex>

namespace velora::platform {

namespace {

// DPMS has three stages (standby, suspend, off); the low-power timeout governs the first two.
// Suspend keeps its own value when it differed from standby, so a restore gives back exactly
// what was read.
class X11Timeouts final : public SystemTimeouts {
public:
    X11Timeouts() : display_(XOpenDisplay(nullptr)) {
        int event = 0, error = 0;
        dpms_ = display_ && DPMSQueryExtension(display_, &event, &error) && DPMSCapable(display_);
    }

    bool Has(TimeoutKind kind) override {
        return display_ && (kind == TimeoutKind::ScreenSaver || dpms_);
    }

    int32_t Read(TimeoutKind kind) override {
        std::lock_guard lock(mutex_);
        if (!display_) return 0;
        if (kind == TimeoutKind::ScreenSaver) {
            int timeout = 0, interval = 0, blanking = 0, exposures = 0;
            XGetScreenSaver(display_, &timeout, &interval, &blanking, &exposures);
            return timeout;
        }
        if (!dpms_) return 0;
        CARD16 standby = 0, suspend = 0, off = 0;
        DPMSGetTimeouts(display_, &standby, &suspend, &off);
        if (kind == TimeoutKind::LowPower) {
            savedSuspend_ = suspend;
            return standby;
        }
        return off;
    }

    void Write(TimeoutKind kind, int32_t seconds) override {
        std::lock_guard lock(mutex_);
        if (!display_) return;
        if (seconds < 0) seconds = 0;
        if (kind == TimeoutKind::ScreenSaver) {
            int timeout = 0, interval = 0, blanking = 0, exposures = 0;
            XGetScreenSaver(display_, &timeout, &interval, &blanking, &exposures);
            XSetScreenSaver(display_, seconds, interval, blanking, exposures);
            XFlush(display_);
            return;
        }
        if (!dpms_) return;
        CARD16 standby = 0, suspend = 0, off = 0;
        DPMSGetTimeouts(display_, &standby, &suspend, &off);
        const CARD16 value = CARD16(seconds > 0xFFFF ? 0xFFFF : seconds);
        if (kind == TimeoutKind::LowPower) {
            standby = value;
            suspend = seconds == 0 ? 0 : (savedSuspend_ ? savedSuspend_ : value);
        } else {
            off = value;
        }
        DPMSSetTimeouts(display_, standby, suspend, off);
        XFlush(display_);
    }

private:
    std::mutex mutex_;
    Display* display_;
    bool dpms_ = false;
    CARD16 savedSuspend_ = 0;
};

}  // namespace

SystemTimeouts& SessionTimeouts() {
    // Never destroyed: the display connection must not be touched during exit, when the
    // X server may already be gone.
    static X11Timeouts* timeouts = new X11Timeouts;
    return *timeouts;
}

}  // namespace velora::platform
