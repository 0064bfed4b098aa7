/*
 * Starts the conversion core from the program folder and waits for it to end, optionally watching
 * its progress report. RunConversionCore fills one ProcessRequest from the folders, parameter text
 * and watch, and then hands it to the process runner. When progress is wanted and a work folder is
 * given, it also starts a CoreProgressWatcher on the report file before the run and finishes it
 * after the run. CoreRunSucceeded then judges the outcome that comes back.
 */
#include "COMMON/ConversionCoreRunner.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "COMMON/CoreProgress.h"
#include "model/MakeJob.h"
#include "platform/Paths.h"

namespace velora {

std::string ConversionCorePath(const std::string& programFolder) { return programFolder + kConversionCoreName; }

platform::ProcessOutcome RunConversionCore(platform::ProcessRunner& processes, const std::string& programFolder,
                                           const std::string& arguments, const std::string& workFolder,
                                           const CoreRunWatch& watch) {
    platform::ProcessRequest request;
    request.program = ConversionCorePath(programFolder);
    request.parameters = arguments;
    request.workingFolder = workFolder;
    request.stop = watch.stop;
    // Without a work folder no log path is set, and no progress report is asked for either.
    if (!workFolder.empty()) request.logFile = workFolder + platform::kPathSeparator + kConversionCoreLog;

    std::unique_ptr<CoreProgressWatcher> watcher;
    if (watch.progress && !workFolder.empty()) {
        const std::string report = workFolder + platform::kPathSeparator + kCoreProgressName;
        // The last run's report must not pass for this run's.
        std::error_code ignored;
        // A missing report is the normal case, so the removal's error is dropped on purpose.
        std::filesystem::remove(report, ignored);
        // The progress arguments go after the encoder's own parameter text, so that text is not
        // changed.
        request.parameters += " -progress " + platform::QuoteArgument(report);
        watcher = std::make_unique<CoreProgressWatcher>(report, watch.progress);
    }
    const platform::ProcessOutcome outcome = processes.RunAndWait(request);
    // Finish runs only after RunAndWait returns, so the final block the core wrote is read and
    // reported before the caller sees the outcome.
    if (watcher) watcher->Finish();
    return outcome;
}

bool CoreRunSucceeded(const platform::ProcessOutcome& outcome) { return outcome.started && outcome.exitCode == 0; }

}  // namespace velora
