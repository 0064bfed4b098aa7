/*
 * Checks the text helpers byte for byte. Text with nothing to escape must come back unchanged,
 * including empty text, percent signs, braces, backslashes and UTF-8, and each special character
 * must become exactly its replacement.
 */
#include "script/ScriptText.h"

#include <gtest/gtest.h>

namespace velora {
namespace {

TEST(ScriptStringText, TextWithoutDoubleQuoteStaysByteForByte) {
    const std::string texts[] = {
        "", "plain", "/home/u/My Pictures/a b.jpg", "100% {pos(1,2)} back\\slash", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC",
    };
    for (const std::string& text : texts) EXPECT_EQ(ScriptStringText(text), text);
}

TEST(ScriptStringText, DoubleQuoteLeavesAndReentersTheString) {
    // Each quote closes the string, adds chr(34) and reopens it, so the script reads back the
    // original text.
    EXPECT_EQ(ScriptStringText("He said \"yes\""), "He said \" + chr(34) + \"yes\" + chr(34) + \"");
    EXPECT_EQ(ScriptStringText("\""), "\" + chr(34) + \"");
}

TEST(SubtitleEventText, LineBreaksBecomeTheSubtitlesOwnAndNothingElseChanges) {
    struct Case {
        std::string typed, written;
    };
    // A break followed by text shaped like a Dialogue line must stay inside the one event; "\n\r"
    // counts as two breaks because only CR LF pairs up.
    const Case cases[] = {
        {"", ""},
        {"caf\xC3\xA9 {\\i1}100%\\n \"q\"", "caf\xC3\xA9 {\\i1}100%\\n \"q\""},
        {"one\rtwo", "one\\Ntwo"},
        {"one\ntwo", "one\\Ntwo"},
        {"one\r\ntwo", "one\\Ntwo"},
        {"one\n\rtwo", "one\\N\\Ntwo"},
        {"\r\r\n\n", "\\N\\N\\N"},
        {"x\nDialogue: 0,0:00:00.00,0:00:09.00,Default,,0000,0000,0000,,injected",
         "x\\NDialogue: 0,0:00:00.00,0:00:09.00,Default,,0000,0000,0000,,injected"},
    };
    for (const Case& c : cases) EXPECT_EQ(SubtitleEventText(c.typed), c.written) << c.typed;
}

TEST(PrintfPatternText, DoublesPercentOnly) {
    EXPECT_EQ(PrintfPatternText("/out/100%/x"), "/out/100%%/x");
    EXPECT_EQ(PrintfPatternText("/out/plain"), "/out/plain");
}

TEST(SixDigitFrame, PadsToSixDigits) {
    EXPECT_EQ(SixDigitFrame(1), "000001");
    EXPECT_EQ(SixDigitFrame(10), "000010");
    // Padding adds zeros but never cuts a longer number.
    EXPECT_EQ(SixDigitFrame(1234567), "1234567");
}

}  // namespace
}  // namespace velora
