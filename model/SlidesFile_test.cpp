/*
 * Tests ParseSlidesText on in-memory text with a fixed folder, so no file is read. One table gives
 * good lines and the rows they must give, one gives refused lines with the start of their
 * messages, and one gives byte encodings. Each failure names its row index, text or case name so
 * the broken case can be found.
 */
#include "model/SlidesFile.h"

#include <gtest/gtest.h>

namespace velora {
namespace {

TEST(SlidesFile, FieldsDefaultsSkippedLinesAndRelativePaths) {
    // The text covers a comment, an empty line, a CRLF ending, a subfolder, a "..", an absolute
    // path, empty fields, a trailing empty field and a whitespace-only last line. For example,
    // "../d.jpg\t\t3\t" gives exposition "4" because its field is empty, transition "3", and the
    // path "/shows/summer/../d.jpg" normalised to "/shows/d.jpg".
    const std::string text =
        "# picture, seconds, transition, subtitle\n"
        "\n"
        "a.jpg\r\n"
        "pictures/b.png\t5\n"
        "/abs/c.jpg\t6\t2\tHello, world\n"
        "../d.jpg\t\t3\t\n"
        "e.jpg\t\t\t\tWipeLeft\n"
        "f.jpg\t2\t1\tBye\tMy own wipe\n"
        "g.jpg\t2\t1\tBye\t\n"
        "h.jpg\t2\t1\t\t\tzoom IN\n"
        "i.jpg\t2\t1\t\tDissolve\tPan left\n"
        "j.jpg\t2\t1\t\t\t\n"
        "   \t  \n";
    const SlidesFileResult result = ParseSlidesText(text, "/shows/summer");
    ASSERT_EQ(result.error, "");
    // The aggregate order here must match SlideRow's members, which the loop below compares by
    // name: picture, exposition, transition, subtitle, transition name, motion. "Cycle" and "None"
    // are the defaults an empty or missing field gets.
    const SlideRow expected[] = {
        {"/shows/summer/a.jpg", "4", "1", "", "Cycle", "None"},
        {"/shows/summer/pictures/b.png", "5", "1", "", "Cycle", "None"},
        {"/abs/c.jpg", "6", "2", "Hello, world", "Cycle", "None"},
        {"/shows/d.jpg", "4", "3", "", "Cycle", "None"},
        {"/shows/summer/e.jpg", "4", "1", "", "WipeLeft", "None"},
        {"/shows/summer/f.jpg", "2", "1", "Bye", "My own wipe", "None"},
        {"/shows/summer/g.jpg", "2", "1", "Bye", "Cycle", "None"},
        {"/shows/summer/h.jpg", "2", "1", "", "Cycle", "zoom IN"},
        {"/shows/summer/i.jpg", "2", "1", "", "Dissolve", "Pan left"},
        {"/shows/summer/j.jpg", "2", "1", "", "Cycle", "None"},
    };
    // ASSERT rather than EXPECT, so the loop never indexes past the rows that were read.
    ASSERT_EQ(result.rows.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(result.rows[i].imageFile, expected[i].imageFile) << i;
        EXPECT_EQ(result.rows[i].exposition, expected[i].exposition) << i;
        EXPECT_EQ(result.rows[i].transition, expected[i].transition) << i;
        EXPECT_EQ(result.rows[i].subtitle, expected[i].subtitle) << i;
        EXPECT_EQ(result.rows[i].transitionName, expected[i].transitionName) << i;
        EXPECT_EQ(result.rows[i].motion, expected[i].motion) << i;
    }
}

TEST(SlidesFile, RefusesWhatTheWindowCouldNotHold) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"a.jpg\n b.jpg\tfour\n", "line 2: \"four\" is not a whole number of seconds"},
        {"a.jpg\t4\t-1\n", "line 1: \"-1\" is not a whole number of seconds"},
        {"a.jpg\t4\t1\tsub\tDissolve\tNone\textra\n",
         "line 1: more than 6 fields (picture, exposition, transition, subtitle, transition name, motion)"},
        {"a.jpg\t4\t1\t\t\tspin\n", "line 1: \"spin\" is not a motion"},
        {"a.jpg\n\nb.jpg\t4\t1\tsub\t../Dissolve\n", "line 3: \"../Dissolve\" can not be a transition name"},
        {"\t4\t1\n", "line 1: the picture path is empty"},
    };
    for (const Case& c : cases) {
        const SlidesFileResult result = ParseSlidesText(c.text, "/x");
        // rfind(text, 0) == 0 holds when the error starts with the expected text, so a longer
        // message still passes.
        EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << c.text << " gave " << result.error;
        // The parser stops at the first bad line but keeps the rows before it, as in the case with
        // a.jpg before the bad line. The check therefore asks only that rows never come back
        // without an error.
        EXPECT_TRUE(result.rows.empty() || !result.error.empty());
    }
}

TEST(SlidesFile, TextIsUtf8WithOrWithoutAByteOrderMark) {
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // null: read, with the first picture "/x/a.jpg"
    };
    // "Latin-1 subtitle": the byte 0xE9 opens a three-byte sequence, but the '\n' after it is no
    // continuation byte. "overlong form": 0xC0 is below the least two-byte lead 0xC2. "surrogate":
    // after 0xED the second byte may be at most 0x9F. "cut sequence": a three-byte lead with only
    // two bytes left.
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF" "a.jpg\t4\t1\n", nullptr},
        {"byte-order mark before a comment", "\xEF\xBB\xBF# my show\r\na.jpg\r\n", nullptr},
        {"other scripts", "a.jpg\t4\t1\t\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xF0\x9F\x8E\x89\n", nullptr},
        {"NUL byte", std::string("a.jpg\n\x89PNG\0\0\0", 13), "line 2: a NUL byte; this is not a text file"},
        {"Latin-1 subtitle", "a.jpg\t4\t1\tCaf\xE9\n", "line 1: the text is not UTF-8"},
        {"cut sequence at the end", "a.jpg\n\xE2\x82", "line 2: the text is not UTF-8"},
        {"overlong form", "a.jpg\t4\t1\t\xC0\xAF\n", "line 1: the text is not UTF-8"},
        {"surrogate", "a.jpg\t4\t1\t\xED\xA0\x80\n", "line 1: the text is not UTF-8"},
        {"byte-order mark twice", "\xEF\xBB\xBF\xEF\xBB\xBF" "a.jpg\n", nullptr},
    };
    for (const Case& c : cases) {
        const SlidesFileResult result = ParseSlidesText(c.text, "/x");
        if (!c.error) {
            // A second mark is a character of the path; only the first is the file's.
            const std::string first = c.name == std::string("byte-order mark twice") ? "/x/\xEF\xBB\xBF" "a.jpg" : "/x/a.jpg";
            EXPECT_EQ(result.error, "") << c.name;
            ASSERT_FALSE(result.rows.empty()) << c.name;
            EXPECT_EQ(result.rows[0].imageFile, first) << c.name;
        } else {
            EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << c.name << " gave " << result.error;
            // The encoding check runs over the whole text before any line is parsed, so a refused
            // text gives no row at all.
            EXPECT_TRUE(result.rows.empty()) << c.name;
        }
    }
}

}  // namespace
}  // namespace velora
