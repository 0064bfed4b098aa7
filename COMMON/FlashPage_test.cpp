/*
 * Checks the page text byte for byte, that it contains no line breaks, that the chosen extension
 * reaches flashvars, that quotes and markup in either path cannot end an attribute, and that a
 * page that cannot be created is reported.
 */
#include "COMMON/FlashPage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "COMMON/TestFolder_test_support.h"

namespace velora {
namespace {

using testing::FreshTestFolder;
using testing::ReadText;

// Writes the page, then reads it back, so the file content is checked and not just the built text.
TEST(FlashPage, IsOneLineThatEmbedsThePlayerWithTheOutputFile) {
    const auto folder = FreshTestFolder("common");
    const std::string base = (folder / "77").string();
    ASSERT_TRUE(WriteFlashPage(base, ".flv", 320, 240, "/opt/velora/"));
    const std::string page = ReadText(base + "-player.html");
    const std::string expected =
        "<HTML><HEAD><TITLE>Velora-https://velora.example.org/</TITLE></HEAD><BODY><CENTER>"
        "<embed  src=\"/opt/velora/player.swf\" width=\"320\" height=\"240\"bgcolor=\"#FFFFFF\" "
        "type=\"application/x-shockwave-flash\" pluginspage=\"https://velora.example.org/flash-player/\" "
        "flashvars=\"file=" +
        base + ".flv&autostart=true\" /></CENTER></BODY></HTML>";
    EXPECT_EQ(page, expected);
    EXPECT_EQ(page.find('\n'), std::string::npos);
    EXPECT_EQ(page.find('\r'), std::string::npos);
}

TEST(FlashPage, FileParameterCarriesTheChosenExtension) {
    const std::string page = FlashPageText("/Out/77.swf", 480, 480, "/opt/velora/");
    EXPECT_NE(page.find("flashvars=\"file=/Out/77.swf&autostart=true\""), std::string::npos);
    EXPECT_NE(page.find(" width=\"480\" height=\"480\""), std::string::npos);
}

// Traced: '"' becomes "&quot;", '<' and '>' become entities, while '&' and '%' are percent-encoded
// to "%26" and "%25" before escaping, so they show no "&amp;".
TEST(FlashPage, PathsCannotBreakThePage) {
    const std::string page = FlashPageText("/Out/a\"b<c>&d%e/77.flv", 320, 240, "/opt/x\"y/");
    EXPECT_NE(page.find("src=\"/opt/x&quot;y/player.swf\""), std::string::npos);
    EXPECT_NE(page.find("flashvars=\"file=/Out/a&quot;b&lt;c&gt;%26d%25e/77.flv&autostart=true\""), std::string::npos);
    // Every quote left belongs to the page itself: seven attribute values, fourteen quotes.
    EXPECT_EQ(std::count(page.begin(), page.end(), '"'), 14);
}

// The "missing" subfolder is never created, so opening the page fails and false is returned.
TEST(FlashPage, UncreatablePageIsReported) {
    const auto folder = FreshTestFolder("common");
    EXPECT_FALSE(WriteFlashPage((folder / "missing" / "77").string(), ".flv", 320, 240, "/opt/velora/"));
}

TEST(EscapeHtml, WritesEntitiesForMarkupCharacters) {
    EXPECT_EQ(EscapeHtml("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
    EXPECT_EQ(EscapeHtml("/home/ann/Videos/"), "/home/ann/Videos/");
}

}  // namespace
}  // namespace velora
