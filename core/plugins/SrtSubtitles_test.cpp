/*
 * Checks SrtToAss end to end. Each case converts SubRip text and compares only the Dialogue lines
 * that follow the Events Format header. The cases show that CR LF and LF both work, a dot is
 * accepted as the decimal mark, and times are cut to centiseconds. They also show that line breaks
 * become \N and that a malformed time or an empty text drops the cue.
 */
#include "core/plugins/SrtSubtitles.h"

#include <gtest/gtest.h>

namespace vcore::plugins {
namespace {

// 13 is the length of "Effect, Text\n", so the result starts at the first Dialogue line, or is
// empty when there are none.
std::string EventsOf(const std::string& ass) { return ass.substr(ass.find("Effect, Text\n") + 13); }

TEST(SrtToAss, CuesBecomeDialogueEvents) {
    struct Case {
        const char* what;
        const char* srt;
        const char* events;
    } cases[] = {
        {"two cues, CR LF line ends, two-line text",
         "1\r\n00:00:01,000 --> 00:00:04,500\r\nHello\r\nworld\r\n\r\n2\r\n01:02:03,456 --> 01:02:04,000\r\nBye\r\n",
         "Dialogue: 0,0:00:01.00,0:00:04.50,Default,,0,0,0,,Hello\\Nworld\n"
         "Dialogue: 0,1:02:03.45,1:02:04.00,Default,,0,0,0,,Bye\n"},
        {"markup and no blank line at the end", "7\n00:00:00.250 --> 00:00:02,000\n<i>soft</i> and <b>bold</b>",
         "Dialogue: 0,0:00:00.25,0:00:02.00,Default,,0,0,0,,{\\i1}soft{\\i0} and {\\b1}bold{\\b0}\n"},
        {"malformed time and empty text skipped", "1\n00:00:xx,000 --> 00:00:02,000\nlost\n\n2\n00:00:03,000 --> 00:00:04,000\n\n",
         ""},
    };
    // The case description is attached to a failure so that the failing case can be told apart.
    for (const Case& c : cases) EXPECT_EQ(EventsOf(SrtToAss(c.srt)), c.events) << c.what;
}

}  // namespace
}  // namespace vcore::plugins
