/*
 * Table-driven tests of the three readers. Each failure prints the input text in quotes, so empty
 * and space-led inputs stay visible.
 */
#include "model/TextNumbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velora {
namespace {

TEST(LeadingInteger, StopsAtTheFirstCharacterThatDoesNotFit) {
    struct Case {
        const char* text;
        int value;
    };
    // "- 5" reads 0 because no space is skipped after the sign. "12.2" and "5 s" stop at the first
    // non-digit.
    const Case cases[] = {
        {"1150", 1150},  {" 96", 96},      {"+7", 7},           {"-3", -3},  {"12.2", 12}, {"5 s", 5},
        {"", 0},         {"abc", 0},       {"- 5", 0},          {"\t42x", 42},
        {"99999999999", std::numeric_limits<int>::max()}, {"-99999999999", std::numeric_limits<int>::min()},
    };
    for (const Case& c : cases) EXPECT_EQ(LeadingInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(LeadingDecimal, ReadsTheListTexts) {
    struct Case {
        const char* text;
        double value;
    };
    // "1e999" overflows the double range and reads 0, not infinity. EXPECT_DOUBLE_EQ allows a few
    // units of rounding, so "23.97" compares equal.
    const Case cases[] = {
        {"23.97", 23.97}, {"29.97", 29.97}, {"12.2", 12.2}, {" 10.00", 10.0}, {"+1.5", 1.5},
        {"-2.5x", -2.5},  {"1e3", 1000.0},  {"", 0.0},      {"fast", 0.0},    {"1e999", 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(LeadingDecimal(c.text), c.value) << '"' << c.text << '"';
}

TEST(TruncateToInt, TruncatesTowardZeroInsideTheIntRange) {
    EXPECT_EQ(TruncateToInt(149.85), 149);
    EXPECT_EQ(TruncateToInt(-149.85), -149);
    EXPECT_EQ(TruncateToInt(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(TruncateToInt(-1e300), std::numeric_limits<int>::min());
    // NaN compares false with both bounds, which is why it is tested first in TruncateToInt.
    EXPECT_EQ(TruncateToInt(std::nan("")), 0);
}

}  // namespace
}  // namespace velora
