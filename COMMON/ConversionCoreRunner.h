// Running the conversion core vcore.exe from the program folder over one parameter text.
#pragma once

#include <functional>
#include <string>

#include "platform/Process.h"

namespace velora {

constexpr const char* kConversionCoreName = "vcore.exe";
constexpr const char* kConversionCoreLog = "vcore.log";
constexpr const char* kConversionCoreMarker = "velora-conversion-core";

// programFolder (ending in a separator) followed by the core's name.
std::string ConversionCorePath(const std::string& programFolder);

// How a run is watched and stopped; both optional.
struct CoreRunWatch {
    std::function<void(int percent)> progress;  // the run's own percentage, as the core reports it
    platform::ProcessStop* stop = nullptr;      // ends the run when requested
};

// Starts the core hidden with arguments, inside workFolder, its output going to vcore.log
// there, and waits until it has ended (or was stopped). Returns how it ended.
//
// With a progress watch and a work folder the core is also asked to report its progress into
// the work folder ("-progress" and the report's path, after the parameter text, which stays
// as the encoder built and logged it); the report is read while the core runs.
platform::ProcessOutcome RunConversionCore(platform::ProcessRunner& processes, const std::string& programFolder,
                                           const std::string& arguments, const std::string& workFolder,
                                           const CoreRunWatch& watch = {});

// A run did its work only when the core started and exited with 0: a core that stopped at a
// picture it could not decode has written some frames, never all of them.
bool CoreRunSucceeded(const platform::ProcessOutcome& outcome);

}  // namespace velora
