#include "COMMON/ConversionCoreRunner.h"

#include "platform/Paths.h"

namespace velora {

std::string ConversionCorePath(const std::string& programFolder) { return programFolder + kConversionCoreName; }

platform::ProcessOutcome RunConversionCore(platform::ProcessRunner& processes, const std::string& programFolder,
                                           const std::string& arguments, const std::string& workFolder) {
    platform::ProcessRequest request;
    request.program = ConversionCorePath(programFolder);
    request.parameters = arguments;
    request.workingFolder = workFolder;
    if (!workFolder.empty()) request.logFile = workFolder + platform::kPathSeparator + kConversionCoreLog;
    return processes.RunAndWait(request);
}

bool CoreRunSucceeded(const platform::ProcessOutcome& outcome) { return outcome.started && outcome.exitCode == 0; }

}  // namespace velora
