/*
 * Checks the model's answers to the progress-bar requests and its layout, and the texts shown when
 * a hyperlink cannot be opened.
 */
#include "ui/ProgressBarModel.h"
#include "ui/HyperLinkMessages.h"

#include <gtest/gtest.h>

namespace velora {
namespace {

TEST(ProgressBarModelTest, PositionStepAndRangeAnswers) {
    ProgressBarModel bar;
    bool changed = false;
    // The first SetPos returns the initial position, 0.
    EXPECT_EQ(bar.SetPos(10, 50, &changed), 0);
    EXPECT_TRUE(changed);                       // from "not computed" to 5 pixels
    EXPECT_EQ(bar.BarLength(), 5);
    EXPECT_EQ(bar.SetPos(11, 50, &changed), 10);
    EXPECT_FALSE(changed);                      // still 5 pixels: no redraw
    EXPECT_EQ(bar.GetPos(), 11);
    EXPECT_EQ(bar.SetPos(12, 50, &changed), 11);
    EXPECT_TRUE(changed);
    EXPECT_EQ(bar.SetStep(10), 1);
    EXPECT_EQ(bar.SetStep(3), 10);

    bar.SetRange16(0x00C80014);                 // 20 .. 200
    ProgressRange range;
    EXPECT_EQ(bar.GetRange(true, &range), 20);
    EXPECT_EQ(range.high, 200);
    EXPECT_EQ(bar.GetRange(false, nullptr), 200);

    bar.SetRange(5, 5);
    // The previous position, 12, still comes back, while the cached length is left as it was.
    EXPECT_EQ(bar.SetPos(5, 50, &changed), 12);   // empty range: no division
}

TEST(ProgressBarModelTest, ColoursShowTextAndText) {
    ProgressBarModel bar;
    EXPECT_EQ(bar.SetBarColor(0x0000FF), kDefaultColor);
    EXPECT_EQ(bar.SetBarColor(0x00FF00), 0x0000FFu);
    EXPECT_EQ(bar.SetBackgroundColor(0x123456), kDefaultColor);
    EXPECT_EQ(bar.SetTextColor(0x1), kDefaultColor);
    EXPECT_FALSE(bar.SetShowText(true));
    EXPECT_TRUE(bar.SetShowText(false));
    EXPECT_TRUE(bar.SetText("Making"));
    EXPECT_FALSE(bar.SetText("Making"));

    char buffer[4];
    EXPECT_EQ(bar.GetText(buffer, 4), 4);       // cut to the buffer
    EXPECT_EQ(std::string(buffer, 4), "Maki");
    char large[16];
    EXPECT_EQ(bar.GetText(large, 16), 6);
    EXPECT_STREQ(large, "Making");
}

TEST(ProgressBarModelTest, LayoutSplitsTheClientAndChoosesTheText) {
    ProgressBarModel bar;
    bool changed;
    bar.SetPos(37, 200, &changed);
    ProgressLayout layout = bar.Layout(200, 20, false);
    EXPECT_FALSE(layout.drawNothing);
    // 37 of 0..100 across 200 pixels gives 0.37 × 200 = 74, the boundary between the filled part
    // and the rest.
    EXPECT_EQ(layout.done.right, 74);
    EXPECT_EQ(layout.rest.left, 74);
    EXPECT_EQ(layout.rest.right, 200);
    EXPECT_EQ(layout.text, "37%");

    bar.SetText("Making SlideShow,Please wait ...");
    EXPECT_EQ(bar.Layout(200, 20, false).text, "Making SlideShow,Please wait ...");
    bar.SetText("");
    // Clearing the text brings back the percentage of the current position.
    EXPECT_EQ(bar.Layout(200, 20, false).text, "37%");

    ProgressLayout vertical = bar.Layout(20, 100, true);
    // 100 - 37 = 63, so the filled part runs from 63 to the bottom; vertical bars never draw text.
    EXPECT_EQ(vertical.done.top, 63);
    EXPECT_EQ(vertical.done.bottom, 100);
    EXPECT_FALSE(vertical.drawText);

    bar.SetRange(50, 50);
    EXPECT_TRUE(bar.Layout(200, 20, false).drawNothing);
    // A reversed range (60 above 50) draws nothing, just like the empty range 50..50.
    bar.SetRange(60, 50);
    EXPECT_TRUE(bar.Layout(200, 20, false).drawNothing);
}

TEST(HyperLinkMessagesTest, TextsByResult) {
    // 26 has a message of its own; 4 has none and gets the "Unknown Error (4)" form, as does the
    // negative result -7 below, while 0 has a message of its own.
    EXPECT_EQ(HyperLinkErrorText(26), "Unable to open hyperlink:\n\nA sharing violation occurred. ");
    EXPECT_EQ(HyperLinkErrorText(4), "Unable to open hyperlink:\n\nUnknown Error (4) occurred.");
    EXPECT_EQ(ShellErrorMessage(31),
              "There is no application associated\nwith the given filename extension.");
    EXPECT_EQ(ShellErrorMessage(0), "The operating system is out\nof memory or resources.");
    EXPECT_EQ(ShellErrorMessage(-7), "Unknown Error (-7) occurred.");
}

}  // namespace
}  // namespace velora
