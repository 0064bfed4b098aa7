/*
 * Parses the player's arguments against a table of option rows, each naming an option, whether it
 * consumes the next argument as its value, and a function that sets a field or returns an error
 * text. Anything not starting with '-', a lone '-', or anything after '--' counts as a script
 * path, and exactly one non-empty path is required unless help was asked for.
 */
#include "core/player/PlayerOptions.h"

#include <charconv>
#include <functional>

namespace vplay {

const char* const kPlayerUsage =
    "usage: vplay [--frames N] [--no-audio] SCRIPT\n"
    "  Plays the script in a window at its frame rate, with its sound, until the window is\n"
    "  closed (Escape or q close it too).\n"
    "  --frames N   stop by itself after N frames; without a display the frames are still\n"
    "               produced, which makes the player usable in automatic runs\n"
    "  --no-audio   play without sound\n";

namespace {

struct OptionRow {
    const char* word;
    bool takesValue;
    // Applies the option; returns an error text, empty when the value is accepted.
    std::function<std::string(PlayerOptions&, const std::string& value)> apply;
};

std::string ApplyFrameLimit(PlayerOptions& options, const std::string& value) {
    int frames = 0;
    // from_chars stops at the first non-digit, so the end check refuses "12x"; a range error
    // refuses overflow, and frames < 1 refuses "0" and "-3".
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), frames);
    if (ec != std::errc() || end != value.data() + value.size() || frames < 1)
        return "--frames needs a whole number of frames, 1 or more, not \"" + value + "\"";
    options.frameLimit = frames;
    return {};
}

const OptionRow kOptions[] = {
    {"--frames", true, ApplyFrameLimit},
    {"--no-audio", false, [](PlayerOptions& o, const std::string&) { o.audio = false; return std::string(); }},
    {"--help", false, [](PlayerOptions& o, const std::string&) { o.helpRequested = true; return std::string(); }},
    {"-h", false, [](PlayerOptions& o, const std::string&) { o.helpRequested = true; return std::string(); }},
};

const OptionRow* FindOption(const std::string& word) {
    for (const OptionRow& row : kOptions)
        if (word == row.word) return &row;
    return nullptr;
}

ParsedCommandLine Refuse(std::string error) { return ParsedCommandLine{std::nullopt, std::move(error)}; }

}  // namespace

ParsedCommandLine ParsePlayerCommandLine(const std::vector<std::string>& args) {
    PlayerOptions options;
    std::vector<std::string> scripts;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument is collected as a script path here; when it is the only one, the
        // empty-path check below refuses it.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            scripts.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionRow* row = FindOption(arg);
        if (!row) return Refuse("unknown option " + arg);
        std::string value;
        if (row->takesValue) {
            if (i + 1 >= args.size()) return Refuse(arg + " needs a value");
            // The next argument is consumed even when it starts with '-', so "--frames --no-audio"
            // hands "--no-audio" to ApplyFrameLimit, which refuses it.
            value = args[++i];
        }
        if (std::string error = row->apply(options, value); !error.empty()) return Refuse(error);
    }
    // Help wins over a missing or doubled script, but an error met earlier in the loop has already
    // returned.
    if (options.helpRequested) return ParsedCommandLine{options, {}};
    if (scripts.empty()) return Refuse("no script given");
    if (scripts.size() > 1) return Refuse("one script only, got \"" + scripts[0] + "\" and \"" + scripts[1] + "\"");
    if (scripts[0].empty()) return Refuse("the script path is empty");
    options.scriptPath = scripts[0];
    return ParsedCommandLine{options, {}};
}

}  // namespace vplay
