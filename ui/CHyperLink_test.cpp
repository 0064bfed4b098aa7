/*
 * Exercises the hyperlink label through its public calls and real Qt events. The shell is replaced
 * by recording lambdas and the message box by a subclass that collects messages. Each case builds
 * its own label, and the opener's return value decides the outcome: anything above 32 counts as
 * opened, the rest as failure. The browser fallback is set per test, so a failed open either
 * reaches a recorded start command or ends in exactly one reported message.
 */
#include "ui/CHyperLink.h"

#include "ui/QtTestMain_test_support.h"

#include <QTest>
#include <gtest/gtest.h>

namespace velora {
namespace {

// Collects each failure text instead of showing a box, so a test can count and read the messages.
class RecordingHyperLink : public CHyperLink {
public:
    using CHyperLink::CHyperLink;
    QStringList messages;

protected:
    void ReportError(const QString& message) override { messages << message; }
};

class HyperLinkTest : public ::testing::Test {
protected:
    // Calls the shared test helper before each test, ahead of any widget construction.
    void SetUp() override { TestApplication(); }
};

// Each failing result maps to its own text under the fixed "Unable to open hyperlink:" heading. A
// result with no known text, like 4, is reported by its number.
TEST_F(HyperLinkTest, FailedOpenShowsTheMessageForTheResult) {
    const struct {
        int result;
        const char* message;
    } cases[] = {
        {26, "Unable to open hyperlink:\n\nA sharing violation occurred. "},
        {4, "Unable to open hyperlink:\n\nUnknown Error (4) occurred."},
        {2, "Unable to open hyperlink:\n\nThe specified file was not found."},
    };
    for (const auto& c : cases) {
        RecordingHyperLink link("Online FAQ");
        link.SetLinkAddress("https://example.org/faq");
        link.SetOpener([&](const std::string&) { return c.result; });
        // An empty registered command means there is no browser, so the fallback is skipped and
        // the shell's failure stands. The start command is never reached, which is why it can be
        // null.
        link.SetBrowserFallback([] { return std::string(); }, nullptr);
        EXPECT_EQ(link.OpenLink(), c.result);
        ASSERT_EQ(link.messages.size(), 1);
        EXPECT_EQ(link.messages[0], c.message);
        EXPECT_FALSE(link.Visited());
    }
}

TEST_F(HyperLinkTest, ClickOpensTheAddressAndMarksVisited) {
    RecordingHyperLink link("Online Support");
    link.SetLinkAddress("https://example.org/support");
    std::string opened;
    link.SetOpener([&](const std::string& address) {
        opened = address;
        return 42;
    });
    link.show();
    EXPECT_EQ(link.CurrentColor(), CHyperLink::kUnvisitedColor);
    // The left click reaches OpenLink through the release handler. 42 is above 32, so the link
    // becomes visited and paints in the visited colour.
    QTest::mouseClick(&link, Qt::LeftButton, {}, link.rect().center());
    EXPECT_EQ(opened, "https://example.org/support");
    EXPECT_TRUE(link.Visited());
    EXPECT_TRUE(link.messages.isEmpty());
    EXPECT_EQ(link.CurrentColor(), CHyperLink::kVisitedColor);
    EXPECT_EQ(link.toolTip(), "https://example.org/support");
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
}

// With no address set, the label's own text is what gets opened. 33 is the smallest result counted
// as success.
TEST_F(HyperLinkTest, TextOfAWebAddressIsTheAddress) {
    RecordingHyperLink link("https://example.org/");
    std::string opened;
    link.SetOpener([&](const std::string& address) {
        opened = address;
        return 33;
    });
    link.OpenLink();
    EXPECT_EQ(opened, "https://example.org/");
}

// In the default hover mode the underline follows the pointer: on with the enter event and off
// after the leave. The colour swaps between hover and unvisited the same way.
TEST_F(HyperLinkTest, HoverColourAndUnderline) {
    RecordingHyperLink link("Online Manual");
    EXPECT_EQ(link.UnderlineMode(), CHyperLink::UnderlineHover);
    EXPECT_FALSE(link.font().underline());
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&link, &enter);
    EXPECT_TRUE(link.Over());
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.CurrentColor(), CHyperLink::kHoverColor);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&link, &leave);
    EXPECT_FALSE(link.font().underline());
    EXPECT_EQ(link.CurrentColor(), CHyperLink::kUnvisitedColor);

    // Always and Never override hover: Always underlines while the pointer is outside, and Never
    // keeps the underline off even on a fresh enter.
    link.SetUnderline(CHyperLink::UnderlineAlways);
    EXPECT_TRUE(link.font().underline());
    link.SetUnderline(CHyperLink::UnderlineNever);
    QApplication::sendEvent(&link, &enter);
    EXPECT_FALSE(link.font().underline());
}

// The label starts at x 100 with width 300, so its right edge is 399. Because it is right-aligned,
// auto-size changes the width to fit the new text and moves the left edge, leaving the right and
// top edges where they were.
TEST_F(HyperLinkTest, AutoSizeFitsTheTextKeepingTheAnchoredEdge) {
    QWidget parent;
    RecordingHyperLink link("x", &parent);
    link.setGeometry(100, 50, 300, 40);
    link.setAlignment(Qt::AlignRight | Qt::AlignTop);
    link.SetLinkAddress("https://example.org/");
    link.setText("A much longer link text");
    link.SetAutoSize(true);
    QFont underlined = link.font();
    underlined.setUnderline(true);
    // The expected width is measured with an underlined copy of the label's font, allowing 4
    // pixels of slack.
    int textWidth = QFontMetrics(underlined).horizontalAdvance("A much longer link text");
    EXPECT_NEAR(link.width(), textWidth, 4);
    EXPECT_EQ(link.geometry().right(), 399);
    EXPECT_EQ(link.geometry().top(), 50);
}

TEST_F(HyperLinkTest, PaintsInTheLinkColour) {
    RecordingHyperLink link("WWWWWW");
    // The label is grabbed without being shown, hovered or visited, so it must paint in the
    // unvisited colour. The search therefore looks for any pixel of exactly that blue.
    link.SetColors(QColor(0, 0, 255), QColor(0, 128, 0), QColor(255, 0, 0));
    QImage image = link.grab().toImage();
    bool blue = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) blue |= image.pixelColor(x, y) == QColor(0, 0, 255);
    EXPECT_TRUE(blue);
}

}  // namespace
}  // namespace velora

namespace velora {
namespace {

TEST_F(HyperLinkTest, FailedShellFallsBackToTheRegisteredBrowser) {
    RecordingHyperLink link("Home");
    link.SetLinkAddress("https://example.org/");
    // 31 is a shell failure. The registered command's %1 is filled with the address and handed to
    // the start command, and that command's result, 42, becomes OpenLink's result.
    link.SetOpener([](const std::string&) { return 31; });
    std::string started;
    link.SetBrowserFallback([] { return std::string("web-browser \"%1\""); },
                            [&](const std::string& command) {
                                started = command;
                                return 42;
                            });
    EXPECT_EQ(link.OpenLink(), 42);
    EXPECT_EQ(started, "web-browser \"https://example.org/\"");
    EXPECT_TRUE(link.Visited());
    EXPECT_TRUE(link.messages.isEmpty());

    // No registered browser: the shell's result stands.
    link.SetBrowserFallback([] { return std::string(); },
                            [](const std::string&) { return 42; });
    EXPECT_EQ(link.OpenLink(), 31);
    ASSERT_EQ(link.messages.size(), 1);
    // Visited was true after the first open; this later failure leaves it false.
    EXPECT_FALSE(link.Visited());
}

}  // namespace
}  // namespace velora

namespace velora {
namespace {

// The text is read at open time, not at construction, so calling setText after a default
// construction still supplies the address.
TEST_F(HyperLinkTest, TextGivenAfterConstructionIsOpenedWhenThereIsNoAddress) {
    RecordingHyperLink link;
    link.setText("https://example.org/later");
    std::string opened;
    link.SetOpener([&](const std::string& address) {
        opened = address;
        return 33;
    });
    link.OpenLink();
    EXPECT_EQ(opened, "https://example.org/later");
}

}  // namespace
}  // namespace velora
