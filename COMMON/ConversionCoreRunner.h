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
// there, and waits without limit until it has ended. Returns how it ended.
platform::ProcessOutcome RunConversionCore(platform::ProcessRunner& processes, const std::string& programFolder,
                                           const std::string& arguments, const std::string& workFolder);

// A run did its work only when the core started and exited with 0: a core that stopped at a
// picture it could not decode has written some frames, never all of them.
bool CoreRunSucceeded(const platform::ProcessOutcome& outcome);

}  // namespace velora
