#include "model/SlidesFile.h"

#include <gtest/gtest.h>

namespace velora {
namespace {

TEST(SlidesFile, FieldsDefaultsSkippedLinesAndRelativePaths) {
    const std::string text =
        "# picture, seconds, transition, subtitle\n"
        "\n"
        "a.jpg\r\n"
        "pictures/b.png\t5\n"
        "/abs/c.jpg\t6\t2\tHello, world\n"
        "../d.jpg\t\t3\t\n"
        "   \t  \n";
    const SlidesFileResult result = ParseSlidesText(text, "/shows/summer");
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.rows.size(), 4u);
    const SlideRow expected[] = {
        {"/shows/summer/a.jpg", "4", "1", ""},
        {"/shows/summer/pictures/b.png", "5", "1", ""},
        {"/abs/c.jpg", "6", "2", "Hello, world"},
        {"/shows/d.jpg", "4", "3", ""},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(result.rows[i].imageFile, expected[i].imageFile) << i;
        EXPECT_EQ(result.rows[i].exposition, expected[i].exposition) << i;
        EXPECT_EQ(result.rows[i].transition, expected[i].transition) << i;
        EXPECT_EQ(result.rows[i].subtitle, expected[i].subtitle) << i;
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
        {"a.jpg\t4\t1\tsub\textra\n", "line 1: more than four fields"},
        {"\t4\t1\n", "line 1: the picture path is empty"},
    };
    for (const Case& c : cases) {
        const SlidesFileResult result = ParseSlidesText(c.text, "/x");
        EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << c.text << " gave " << result.error;
        EXPECT_TRUE(result.rows.empty() || !result.error.empty());
    }
}

}  // namespace
}  // namespace velora
