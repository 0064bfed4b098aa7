/*
 * Drives CoreComplaints with a fake runner that plays back scripted runs. Each run writes its text
 * over a shared log file and returns a fixed outcome, mimicking the core rewriting vcore.log on
 * every run. The tests check three things: the first error survives later runs, a killed core is
 * named by its signal, and warnings accumulate once each across runs until Clear.
 */
#include "job/CoreComplaints.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace velora {
namespace {

// Plays back one scripted run per call: what the core would have written to its log, and how
// it ended.
class ScriptedRuns : public platform::ProcessRunner {
public:
    // One call's worth: the log text to write and the outcome to report.
    struct RunScript {
        std::string log;
        platform::ProcessOutcome outcome;
    };
    std::vector<RunScript> runs;
    size_t next = 0;

    platform::ProcessOutcome RunAndWait(const platform::ProcessRequest& request) override {
        // at() throws if the code under test runs more times than scripted.
        const RunScript& run = runs.at(next++);
        // Truncating makes each run replace the previous log, so only a complaint already kept
        // survives.
        std::ofstream(request.logFile, std::ios::trunc) << run.log;
        return run.outcome;
    }
};

class CoreComplaintsTest : public ::testing::Test {
protected:
    platform::ProcessRequest Request() const {
        platform::ProcessRequest request;
        // The same path for every request, so each run overwrites the last one's log.
        request.logFile = (std::filesystem::path(VELORA_TEST_TMP) / "core-complaints.log").string();
        std::filesystem::create_directories(VELORA_TEST_TMP);
        return request;
    }
    ScriptedRuns runs;
};

TEST_F(CoreComplaintsTest, KeepsTheFirstErrorLineAcrossRunsThatRewriteTheLog) {
    // The first log holds an unmarked line and two error lines; only the first marked one is kept.
    // The second run's error is ignored because a complaint is already held.
    runs.runs = {{"Picture size 20000x20000 is invalid\nvcore: error: ImageSource: cannot read \"/p/a.jpg\": damaged\n"
                  "(velora.avs, line 11, column 3)\nvcore: error: a second one\n",
                  {true, 1}},
                 {"vcore: error: ImageSource: cannot open \"velora000002.ebmp\": no such file\n", {true, 1}}};
    CoreComplaints complaints(runs);
    EXPECT_EQ(complaints.RunAndWait(Request()).exitCode, 1);
    complaints.RunAndWait(Request());
    EXPECT_EQ(complaints.First(), "ImageSource: cannot read \"/p/a.jpg\": damaged");
}

TEST_F(CoreComplaintsTest, AKilledCoreIsNamedByItsSignal) {
    // The note line carries neither mark; 128 + 9 is read as signal 9.
    runs.runs = {{"vcore: note: nothing wrong\n", {true, 0}}, {"", {true, 128 + 9}}};
    CoreComplaints complaints(runs);
    complaints.RunAndWait(Request());
    EXPECT_EQ(complaints.First(), "");
    complaints.RunAndWait(Request());
    EXPECT_EQ(complaints.First(), "the conversion core was stopped by signal 9");
}

TEST_F(CoreComplaintsTest, KeepsEveryWarningOnceAcrossRunsUntilCleared) {
    // The first run yields two warnings and a note that is skipped. The second run repeats the
    // a.jpg warning, which is not added again.
    runs.runs = {{"vcore: warning: ImageSource: \"/p/a.jpg\" is damaged\nvcore: note: x\n"
                  "vcore: warning: ImageSource: \"/p/b.jpg\" is damaged\n",
                  {true, 0}},
                 {"vcore: warning: ImageSource: \"/p/a.jpg\" is damaged\n", {true, 0}},
                 {"vcore: warning: later\n", {true, 0}}};
    CoreComplaints complaints(runs);
    complaints.RunAndWait(Request());
    complaints.RunAndWait(Request());
    EXPECT_EQ(complaints.Warnings(), (std::vector<std::string>{"ImageSource: \"/p/a.jpg\" is damaged",
                                                               "ImageSource: \"/p/b.jpg\" is damaged"}));
    EXPECT_EQ(complaints.First(), "");
    complaints.Clear();
    // After Clear, only the third run's warning remains.
    complaints.RunAndWait(Request());
    EXPECT_EQ(complaints.Warnings(), std::vector<std::string>{"later"});
}

}  // namespace
}  // namespace velora
