/*
 * Stands in for another runner. After each run that started, it reads that run's log file for the
 * core's first error line, but only while no complaint is kept yet. It also collects the run's
 * warning lines, adding each distinct warning once, in the order first seen.
 */
#include "job/CoreComplaints.h"

#include <algorithm>
#include <fstream>
#include <string_view>

namespace velora {

namespace {

constexpr std::string_view kErrorMark = "vcore: error: ";
constexpr std::string_view kWarningMark = "vcore: warning: ";
// For example, exit code 137 is reported as signal 9; exactly 128 yields no complaint.
constexpr int kSignalBase = 128;  // exit codes above it mean "ended by signal (code - 128)"

// A marked error line wins over the signal check, so a killed core that logged an error is named
// by its message.
std::string ComplaintOf(const std::string& logFile, const platform::ProcessOutcome& outcome) {
    std::ifstream log(logFile);
    for (std::string line; std::getline(log, line);)
        if (line.rfind(kErrorMark, 0) == 0) return line.substr(kErrorMark.size());
    if (outcome.exitCode > kSignalBase)
        return "the conversion core was stopped by signal " + std::to_string(outcome.exitCode - kSignalBase);
    return {};
}

void AddWarnings(const std::string& logFile, std::vector<std::string>& warnings) {
    std::ifstream log(logFile);
    for (std::string line; std::getline(log, line);) {
        if (line.rfind(kWarningMark, 0) != 0) continue;
        line.erase(0, kWarningMark.size());
        // Linear search keeps the first-seen order; a warning repeated in later runs is not added
        // again.
        if (std::find(warnings.begin(), warnings.end(), line) == warnings.end()) warnings.push_back(line);
    }
}

}  // namespace

platform::ProcessOutcome CoreComplaints::RunAndWait(const platform::ProcessRequest& request) {
    const platform::ProcessOutcome outcome = runner_->RunAndWait(request);
    // A run that never started leaves its log unread, so a stale log cannot supply the complaint.
    if (first_.empty() && outcome.started) first_ = ComplaintOf(request.logFile, outcome);
    if (outcome.started) AddWarnings(request.logFile, warnings_);
    return outcome;
}

}  // namespace velora
