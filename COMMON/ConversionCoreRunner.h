// Running the conversion core vcore.exe from the program folder over one parameter text.
#pragma once

#include <string>

#include "platform/Process.h"

namespace velora {

constexpr const char* kConversionCoreName = "vcore.exe";
constexpr const char* kConversionCoreLog = "vcore.log";
constexpr const char* kConversionCoreMarker = "velora-conversion-core";

// programFolder (ending in a separator) followed by the core's name.
std::string ConversionCorePath(const std::string& programFolder);

// Starts the core hidden with arguments, inside workFolder, its output going to vcore.log
// there, and waits without limit until it has ended. Neither the exit code nor a failed start
// is reported: a run is judged only by the output file it leaves.
void RunConversionCore(platform::ProcessRunner& processes, const std::string& programFolder,
                       const std::string& arguments, const std::string& workFolder);

}  // namespace velora
