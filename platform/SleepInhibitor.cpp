#include "platform/SleepInhibitor.h"

#include <atomic>

namespace velora::platform {

namespace {

class NoInhibitor : public SleepInhibitor {
public:
    bool Hold(const std::string&) override { return false; }
    void Release() override {}
};

std::atomic<SleepInhibitor*>& Installed() {
    static std::atomic<SleepInhibitor*> installed{nullptr};
    return installed;
}

}  // namespace

SleepInhibitor& SessionInhibitor() {
    // Callers always get an object to call, so none of them tests for null.
    static NoInhibitor none;
    SleepInhibitor* installed = Installed().load();
    return installed ? *installed : none;
}

void InstallSessionInhibitor(SleepInhibitor* inhibitor) { Installed().store(inhibitor); }

}  // namespace velora::platform
