/*
 * Checks SystemctlShutdown with a runner that only records requests, so nothing is ever started,
 * and checks the shape of the path SystemctlPath finds.
 */
#include "platform/Shutdown.h"

#include <gtest/gtest.h>

#include <vector>

namespace velora::platform {
namespace {

// Records the request and answers with a chosen outcome; nothing is ever started.
class RecordingRunner : public ProcessRunner {
public:
    explicit RecordingRunner(ProcessOutcome outcome) : outcome_(outcome) {}
    ProcessOutcome RunAndWait(const ProcessRequest& request) override {
        requests.push_back(request);
        return outcome_;
    }
    std::vector<ProcessRequest> requests;

private:
    ProcessOutcome outcome_;
};

TEST(SystemctlShutdown, AsksSystemctlToPowerOffAndReportsWhetherItWasAccepted) {
    struct Case {
        ProcessOutcome outcome;
        bool accepted;
    };
    // Only a started program that exited with 0 counts as accepted; a non-zero exit or a failed
    // start gives false.
    const Case cases[] = {{{true, 0}, true}, {{true, 1}, false}, {{false, -1}, false}};
    for (const Case& c : cases) {
        RecordingRunner runner(c.outcome);
        SystemctlShutdown shutdown(runner);
        EXPECT_EQ(shutdown.RequestShutdown(), c.accepted);
        ASSERT_EQ(runner.requests.size(), 1u);
        EXPECT_EQ(runner.requests[0].parameters, "poweroff");
        // Both sides read $PATH, so this holds as long as $PATH does not change during the test.
        EXPECT_EQ(runner.requests[0].program, SystemctlPath());
    }
}

TEST(SystemctlShutdown, SystemctlIsAnAbsolutePathNamedSystemctl) {
    const std::string path = SystemctlPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // Holds both for a $PATH hit and for the fixed default.
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "systemctl");
}

}  // namespace
}  // namespace velora::platform
