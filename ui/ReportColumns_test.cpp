/*
 * Tests ParseColumnText on the slide list's own text and on malformed pieces. CompareCells is
 * tested through a stable sort that swaps the arguments for descending order, as callers are told
 * to do.
 */
#include "ui/ReportColumns.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velora {
namespace {

TEST(ParseColumnTextTest, SlideListColumns) {
    auto columns = ParseColumnText("Image File, 250;Exposition, 70; Transition, 65;Subtitle, 150");
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[0].heading, "Image File");
    EXPECT_EQ(columns[0].width, 250);
    EXPECT_EQ(columns[2].heading, " Transition");
    EXPECT_EQ(columns[2].width, 65);
    for (const auto& column : columns) EXPECT_EQ(column.alignment, ColumnAlignment::Left);
}

TEST(ParseColumnTextTest, DefaultsEmptyPiecesAndAlignment) {
    // Traced: both ";;" runs yield nothing, and ",," yields no fields, so it adds no column.
    // "Third,,40,1" splits into Third, 40 and 1 because the empty field vanishes. Four columns
    // result.
    auto columns = ParseColumnText(";;First;Second,80,2;;Third,,40,1;Fourth,10,x;,,");
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[0].heading, "First");
    EXPECT_EQ(columns[0].width, 100);
    EXPECT_EQ(columns[0].alignment, ColumnAlignment::Left);
    EXPECT_EQ(columns[1].width, 80);
    EXPECT_EQ(columns[1].alignment, ColumnAlignment::Right);
    EXPECT_EQ(columns[2].width, 40);   // the empty field between the commas is skipped
    EXPECT_EQ(columns[2].alignment, ColumnAlignment::Center);
    EXPECT_EQ(columns[3].alignment, ColumnAlignment::Left);
    EXPECT_TRUE(ParseColumnText("").empty());
    // No digits follow in "abc", so the width becomes 0 rather than the default 100.
    EXPECT_EQ(ParseColumnText("A,abc")[0].width, 0);
}

std::vector<std::string> Sorted(std::vector<std::string> cells, bool ascending = true) {
    // stable_sort keeps cells that compare equal in their given order, so results do not depend on
    // the sort's internals.
    std::stable_sort(cells.begin(), cells.end(), [&](const std::string& a, const std::string& b) {
        return ascending ? CompareCells(a, b) < 0 : CompareCells(b, a) < 0;
    });
    return cells;
}

TEST(CompareCellsTest, OrdersByTheFirstKindBothCellsRead) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Sorted({"10", "1", "4"}), (V{"1", "4", "10"}));
    EXPECT_EQ(Sorted({"10", "1", "4"}, false), (V{"10", "4", "1"}));
    EXPECT_EQ(Sorted({"cafe", "bead"}), (V{"bead", "cafe"}));
    // The '%' keeps both cells from being hex, so the per-cent number reader orders them: 3 before
    // 12.5.
    EXPECT_EQ(Sorted({"12.5%", "3%"}), (V{"3%", "12.5%"}));
    EXPECT_EQ(Sorted({"2.5", "-1", "10.25"}), (V{"-1", "2.5", "10.25"}));
    // The '-' and ':' characters fail the hex and number readers, so these cells are ordered by
    // the ISO date-time format.
    EXPECT_EQ(Sorted({"2024-03-01 10:00:00", "2023-12-31 23:59:59"}),
              (V{"2023-12-31 23:59:59", "2024-03-01 10:00:00"}));
    EXPECT_EQ(Sorted({"b.jpg", "", "B.jpg", "a.jpg"}), (V{"", "B.jpg", "a.jpg", "b.jpg"}));
}

TEST(CompareCellsTest, EdgeCases) {
    // Long digit strings compare exactly instead of overflowing.
    EXPECT_LT(CompareCells("99999999999999999999999", "100000000000000000000000"), 0);
    // Leading zeros and letter case do not affect the hexadecimal comparison.
    EXPECT_EQ(CompareCells("00ff", "FF"), 0);
    EXPECT_EQ(CompareCells("5%", "5%"), 0);
    // Two per-cent signs are not a number: text order.
    EXPECT_GT(CompareCells("3%%", "12%%"), 0);
    EXPECT_EQ(CompareCells("", ""), 0);
}

}  // namespace
}  // namespace velora
