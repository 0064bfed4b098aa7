/*
 * Feeds argument lists to ParsePlayerCommandLine and checks either the parsed script, frame limit
 * and sound flag, or that a refusal's error text holds the expected phrase.
 */
#include "core/player/PlayerOptions.h"

#include <gtest/gtest.h>

namespace vplay {
namespace {

TEST(PlayerOptions, AcceptsTheScriptWithOrWithoutOptions) {
    struct Case {
        std::vector<std::string> args;
        std::string script;
        std::optional<int> frames;
        bool audio;
    };
    // Covers a path with spaces, options before and after the script, and '--' letting a name that
    // starts with '-' through as the script.
    const Case cases[] = {
        {{"/tmp/work velora/velora.avs"}, "/tmp/work velora/velora.avs", std::nullopt, true},
        {{"--frames", "50", "a.avs"}, "a.avs", 50, true},
        {{"a.avs", "--no-audio", "--frames", "1"}, "a.avs", 1, false},
        {{"--", "-odd name.avs"}, "-odd name.avs", std::nullopt, true},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = ParsePlayerCommandLine(c.args);
        ASSERT_TRUE(parsed.options) << c.args[0] << ": " << parsed.error;
        EXPECT_EQ(parsed.options->scriptPath, c.script);
        EXPECT_EQ(parsed.options->frameLimit, c.frames);
        EXPECT_EQ(parsed.options->audio, c.audio);
    }
}

TEST(PlayerOptions, RefusesWrongCommandLinesWithAReason) {
    struct Case {
        std::vector<std::string> args;
        std::string reasonPart;
    };
    // "--frames 10" alone shows the value is consumed rather than taken as a script; the lone
    // empty argument reaches the empty-path check.
    const Case cases[] = {
        {{}, "no script"},
        {{"--frames", "10"}, "no script"},
        {{"a.avs", "b.avs"}, "one script only"},
        {{"a.avs", "--frames"}, "needs a value"},
        {{"--frames", "0", "a.avs"}, "1 or more"},
        {{"--frames", "-3", "a.avs"}, "1 or more"},
        {{"--frames", "12x", "a.avs"}, "\"12x\""},
        {{"--loud", "a.avs"}, "unknown option --loud"},
        {{""}, "empty"},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = ParsePlayerCommandLine(c.args);
        EXPECT_FALSE(parsed.options);
        // Only a part of the error text is matched, so the wording around it may change.
        EXPECT_NE(parsed.error.find(c.reasonPart), std::string::npos) << parsed.error;
    }
}

}  // namespace
}  // namespace vplay
