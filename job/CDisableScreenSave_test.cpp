/*
 * Checks the guard against a fake timeouts object that logs every read and write to an EventLog. A
 * recording inhibitor logs to the same log, so the relative order of holds, reads, writes and
 * releases can be compared as one list. The tests also cover timeouts the session lacks,
 * restoration when the scope is left by an exception, and the fallback SessionInhibitor when none
 * is installed.
 */
#include "job/CDisableScreenSave.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "job/Worker_test_support.h"

namespace velora {
namespace {

using platform::TimeoutKind;
using testing::EventLog;
using testing::FakeTimeouts;

TEST(CDisableScreenSave, SwitchesTheThreeTimeoutsOffAndRestoresThemInTheSameOrder) {
    EventLog log;
    FakeTimeouts timeouts(log);
    timeouts.values = {{TimeoutKind::LowPower, 600}, {TimeoutKind::PowerOff, 1200}, {TimeoutKind::ScreenSaver, 300}};
    const auto before = timeouts.values;
    {
        CDisableScreenSave guard(timeouts);
        EXPECT_EQ(timeouts.values.at(TimeoutKind::LowPower), 0);
        EXPECT_EQ(timeouts.values.at(TimeoutKind::PowerOff), 0);
        EXPECT_EQ(timeouts.values.at(TimeoutKind::ScreenSaver), 0);
    }
    EXPECT_EQ(timeouts.values, before);
    // Each read is followed at once by its write of 0, in kTimeoutOrder; the three restores
    // follow, in the same order, with the saved values.
    const std::vector<std::string> expected{
        "read low-power",    "write low-power 0",    "read power-off",   "write power-off 0",
        "read screen-saver", "write screen-saver 0", "write low-power 600", "write power-off 1200",
        "write screen-saver 300"};
    EXPECT_EQ(log.Events(), expected);
}

TEST(CDisableScreenSave, LeavesATimeoutTheSessionDoesNotHaveAlone) {
    EventLog log;
    FakeTimeouts timeouts(log);
    // Only the screen saver exists. Its 0 is still read, written and restored, and the other two
    // kinds are neither read nor written.
    timeouts.values = {{TimeoutKind::ScreenSaver, 0}};  // no DPMS; the screen saver already off
    { CDisableScreenSave guard(timeouts); }
    const std::vector<std::string> expected{"read screen-saver", "write screen-saver 0", "write screen-saver 0"};
    EXPECT_EQ(log.Events(), expected);
}

// Hold always reports success, so the guard's path after a successful hold is the one tested.
class RecordingInhibitor : public platform::SleepInhibitor {
public:
    explicit RecordingInhibitor(EventLog& log) : log_(log) {}
    bool Hold(const std::string& reason) override {
        log_.Add("hold " + reason);
        return true;
    }
    void Release() override { log_.Add("release"); }

private:
    EventLog& log_;
};

TEST(CDisableScreenSave, HoldsTheDesktopsInhibitorsAsLongAsTheTimeoutsAreOff) {
    EventLog log;
    FakeTimeouts timeouts(log);
    timeouts.values = {{TimeoutKind::ScreenSaver, 300}};
    RecordingInhibitor inhibitor(log);
    try {
        CDisableScreenSave guard(timeouts, inhibitor);
        // The guard is destroyed while the exception leaves the scope, and that is where the
        // restore and release are checked.
        throw std::runtime_error("the making failed");
    } catch (const std::runtime_error&) {
    }
    // The hold comes before the first read, and the release after the last restore.
    const std::vector<std::string> expected{"hold Making a slideshow video", "read screen-saver",
                                            "write screen-saver 0", "write screen-saver 300", "release"};
    EXPECT_EQ(log.Events(), expected);
}

TEST(SessionInhibitor, WithoutAnInstalledOneHoldingDoesNothing) {
    // With nothing installed, Hold returns false and Release does nothing; neither reaches the
    // recording inhibitor installed later.
    platform::InstallSessionInhibitor(nullptr);
    EXPECT_FALSE(platform::SessionInhibitor().Hold("test"));
    platform::SessionInhibitor().Release();
    EventLog log;
    RecordingInhibitor inhibitor(log);
    platform::InstallSessionInhibitor(&inhibitor);
    EXPECT_TRUE(platform::SessionInhibitor().Hold("test"));
    platform::InstallSessionInhibitor(nullptr);
    // Only the one Hold made while the recorder was installed is logged.
    EXPECT_EQ(log.Events(), std::vector<std::string>{"hold test"});
}

}  // namespace
}  // namespace velora
