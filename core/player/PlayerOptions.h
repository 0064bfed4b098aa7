// The command line of vplay: `vplay [--frames N] [--no-audio] SCRIPT`.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vplay {

struct PlayerOptions {
    std::string scriptPath;
    // Stop by itself after this many frames (automatic runs, tests); none: play until closed.
    std::optional<int> frameLimit;
    bool audio = true;
    bool helpRequested = false;
};

struct ParsedCommandLine {
    std::optional<PlayerOptions> options;  // empty when the command line is wrong
    std::string error;
};

// `args` are the arguments after the program name.
ParsedCommandLine ParsePlayerCommandLine(const std::vector<std::string>& args);

extern const char* const kPlayerUsage;

}  // namespace vplay
