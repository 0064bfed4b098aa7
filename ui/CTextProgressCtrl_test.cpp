#include "ui/CTextProgressCtrl.h"

#include "ui/QtTestMain_test_support.h"

#include <QTest>
#include <gtest/gtest.h>

namespace velora {
namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

constexpr ColorRef kRed = 0x0000FF;     // 0x00BBGGRR
constexpr ColorRef kWhite = 0xFFFFFF;

class TextProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        bar_.resize(200, 24);
        bar_.SetBarColor(kRed);
        bar_.SetBkColor(kWhite);
    }
    // Counts the pixels of `color` in the columns [left, right) of the grab.
    static int Count(const QImage& image, int left, int right, const QColor& color) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = left; x < right; ++x)
                if (image.pixelColor(x, y) == color) ++count;
        return count;
    }
    CTextProgressCtrl bar_;
};

TEST_F(TextProgressTest, ThirtySevenPercentWithInvertedText) {
    // Narrow enough that the centred "37%" straddles the end of the bar.
    QFont large = bar_.font();
    large.setPixelSize(20);
    bar_.setFont(large);
    bar_.resize(60, 24);
    bar_.SetPos(37);
    QImage image = bar_.grab().toImage();
    ASSERT_EQ(image.width(), 60);
    const QColor red(255, 0, 0), white(255, 255, 255);
    const int edge = 22;   // 37 % of 60 pixels, truncated
    // Bar colour left of the edge, background right of it (corners hold no text).
    EXPECT_EQ(image.pixelColor(0, 0), red);
    EXPECT_EQ(image.pixelColor(edge - 1, 23), red);
    EXPECT_EQ(image.pixelColor(edge, 0), white);
    EXPECT_EQ(image.pixelColor(59, 23), white);
    // Text over the bar is drawn in the background colour, text beside it in the bar colour.
    EXPECT_GT(Count(image, 0, edge, white), 0);
    EXPECT_GT(Count(image, edge, 60, red), 0);

    // Without text the two parts are plain fills.
    bar_.SetShowText(false);
    QImage plain = bar_.grab().toImage();
    EXPECT_EQ(Count(plain, 0, edge, red), edge * 24);
    EXPECT_EQ(Count(plain, edge, 60, white), (60 - edge) * 24);
}

TEST_F(TextProgressTest, ExplicitTextColourIsUsedOnBothParts) {
    bar_.SetPos(50);
    bar_.SetTextColor(0x00FF00);   // green
    QImage image = bar_.grab().toImage();
    const QColor green(0, 255, 0);
    EXPECT_GT(Count(image, 0, 100, green), 0);
    EXPECT_GT(Count(image, 100, 200, green), 0);
}

TEST_F(TextProgressTest, StoredTextReplacesThePercentage) {
    bar_.SetPos(10);
    QImage percent = bar_.grab().toImage();
    bar_.SetWindowText("Making SlideShow,Please wait ...");
    EXPECT_EQ(bar_.GetWindowText(), "Making SlideShow,Please wait ...");
    QImage text = bar_.grab().toImage();
    EXPECT_NE(percent, text);
    // The long text reaches far further right than "10%".
    const QColor red(255, 0, 0);
    EXPECT_EQ(Count(percent, 20, 60, red), 0);
    EXPECT_GT(Count(text, 20, 60, red), 0);
    bar_.SetWindowText("");
    EXPECT_EQ(bar_.grab().toImage(), percent);
}

TEST_F(TextProgressTest, EmptyRangeDrawsNothing) {
    bar_.SetRange32(5, 5);
    bar_.SetPos(5);
    QPixmap canvas(200, 24);
    canvas.fill(Qt::blue);
    bar_.render(&canvas);
    QImage image = canvas.toImage();
    EXPECT_EQ(Count(image, 0, 200, QColor(0, 0, 255)), 200 * 24);
}

TEST_F(TextProgressTest, RedrawsOnlyWhenTheBarLengthChanges) {
    bar_.resize(50, 20);
    bar_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar_));
    PaintCounter counter;
    bar_.installEventFilter(&counter);
    QApplication::processEvents();
    bar_.SetPos(10);                 // length 5: drawn at once
    int afterFirst = counter.paints;
    EXPECT_GE(afterFirst, 1);
    EXPECT_EQ(bar_.SetPos(11), 10);  // still 5 pixels: no drawing
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, afterFirst);
    EXPECT_EQ(bar_.GetPos(), 11);
    bar_.SetPos(12);                 // 6 pixels
    EXPECT_GT(counter.paints, afterFirst);
    bar_.removeEventFilter(&counter);
}

TEST_F(TextProgressTest, MessageResults) {
    EXPECT_EQ(bar_.SetRange(0, 200), 0);
    ProgressRange range;
    EXPECT_EQ(bar_.GetRange(false, &range), 200);
    EXPECT_EQ(range.low, 0);
    EXPECT_EQ(bar_.SetStep(20), 1);
    EXPECT_EQ(bar_.StepIt(), 0);
    EXPECT_EQ(bar_.DeltaPos(5), 20);
    EXPECT_EQ(bar_.GetPos(), 25);
    EXPECT_EQ(bar_.SetBarColor(kDefaultColor), kRed);
    EXPECT_EQ(bar_.SetShowText(false), 0);
    bar_.SetWindowText("abc");
    char buffer[2];
    EXPECT_EQ(bar_.GetWindowText(buffer, 2), 2);
}

TEST(ColorRefTest, RoundTrip) {
    EXPECT_EQ(ToQColor(0x00336699), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(ToColorRef(QColor(0x99, 0x66, 0x33)), 0x00336699u);
}

}  // namespace
}  // namespace velora
