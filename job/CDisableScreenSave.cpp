/*
 * Holds the inhibitor, then saves and zeroes each timeout the session has, in a fixed order. The
 * destructor writes the saved values back in that same order and only then releases the inhibitor.
 */
#include "job/CDisableScreenSave.h"

#include <array>

namespace velora {

namespace {

using platform::TimeoutKind;

// Indexes both saved_ and present_, so the constructor and destructor visit the same slots.
constexpr std::array<TimeoutKind, 3> kTimeoutOrder{TimeoutKind::LowPower, TimeoutKind::PowerOff,
                                                   TimeoutKind::ScreenSaver};

}  // namespace

CDisableScreenSave::CDisableScreenSave(platform::SystemTimeouts& timeouts, platform::SleepInhibitor& inhibitor)
    : timeouts_(timeouts), inhibitor_(inhibitor), saved_(new int32_t[kTimeoutOrder.size()]()) {
    inhibitor_.Hold("Making a slideshow video");
    for (size_t i = 0; i < kTimeoutOrder.size(); ++i) {
        present_[i] = timeouts_.Has(kTimeoutOrder[i]);
        if (!present_[i]) continue;
        saved_[i] = timeouts_.Read(kTimeoutOrder[i]);
        timeouts_.Write(kTimeoutOrder[i], 0);
    }
}

CDisableScreenSave::~CDisableScreenSave() {
    for (size_t i = 0; i < kTimeoutOrder.size(); ++i)
        if (present_[i]) timeouts_.Write(kTimeoutOrder[i], saved_[i]);
    inhibitor_.Release();
}

}  // namespace velora
