/*
 * Tests run the slide settings dialog against a four-row report list. Each test selects rows,
 * loads them into the dialog, changes boxes directly or through simulated keys and clicks, then
 * calls accept and ApplyToList and reads the cells back. A subclass counts refused input instead
 * of showing a message box, so a refusal can be checked without a modal window. Only the
 * settings-command test runs the dialog modally through OpenSlideSettings. The last test checks
 * LeadingDigitsValue on its own.
 */
#include "ui/CSlideSetDlg.h"

#include "ui/CReportCtrl.h"
#include "ui/QtTestMain_test_support.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velora {
namespace {

// Overrides the virtual ShowIntegerError, so a refused OK is counted and the blamed edit
// remembered, and no message box stops the test.
class RecordingSlideSetDlg : public CSlideSetDlg {
public:
    int errors = 0;
    QLineEdit* lastErrorEdit = nullptr;

protected:
    void ShowIntegerError(QLineEdit* edit) override {
        ++errors;
        lastErrorEdit = edit;
    }
};

class SlideSetDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        // Tests address cells by index: 1 is exposition, 2 the transition seconds (the dialog's
        // duration), 3 the subtitle, 4 the transition type and 5 the motion.
        list_.SetColumns("Image File, 250;Exposition, 70; Transition, 65;Subtitle, 150;Transition Type, 100;Motion, 80");
        // Only columns 0 to 3 are filled here: exposition 4, 5, 7, 8 and duration 1 to 4. Columns
        // 4 and 5 stay empty until a test sets them.
        const char* rows[][4] = {{"a.jpg", "4", "1", "first"},
                                 {"b.jpg", "5", "2", "second"},
                                 {"c.jpg", "7", "3", ""},
                                 {"d.jpg", "8", "4", "untouched"}};
        for (const auto& cells : rows) {
            // Each row is inserted at the end, so the row index matches the position in the table.
            int row = list_.InsertRow(list_.GetRowCount(), cells[0]);
            for (int column = 1; column < 4; ++column) list_.SetCellText(row, column, cells[column]);
        }
    }
    CReportCtrl list_;
};

TEST_F(SlideSetDlgTest, RowsThatDifferShowBlankAndOkWritesOnlyTheChangedField) {
    for (int row : {0, 1, 2}) list_.SetRowStates(row, Selected);
    RecordingSlideSetDlg dialog;
    dialog.LoadFromList(list_);
    // Exposition, transition and subtitle all differ between the three rows.
    EXPECT_EQ(dialog.ExpositionEdit()->text(), "");
    // Durations 1, 2 and 3 differ as well.
    EXPECT_EQ(dialog.DurationEdit()->text(), "");
    EXPECT_EQ(dialog.SubtitleEdit()->text(), "");

    // Only this box now differs from the blank it showed. The other boxes still equal their shown
    // text and are not read.
    dialog.ExpositionEdit()->setText("6");
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.errors, 0);   // the blank boxes were left alone, so nothing to complain about
    dialog.ApplyToList(list_);
    // Row 3 was not selected, so it keeps its 8, 4 and subtitle.
    const char* expected[][3] = {{"6", "1", "first"}, {"6", "2", "second"}, {"6", "3", ""}, {"8", "4", "untouched"}};
    for (int row = 0; row < 4; ++row)
        for (int column = 1; column < 4; ++column)
            EXPECT_EQ(list_.GetCellText(row, column), expected[row][column - 1]) << row << "," << column;
}

TEST_F(SlideSetDlgTest, ASharedValueIsShownAndChangingItWritesEveryRow) {
    list_.SetCellText(2, 3, "first");   // rows 0 and 2 share their subtitle, not their seconds
    list_.SetRowStates(0, Selected);
    list_.SetRowStates(2, Selected);
    RecordingSlideSetDlg dialog;
    dialog.LoadFromList(list_);
    EXPECT_EQ(dialog.SubtitleEdit()->text(), "first");
    EXPECT_EQ(dialog.ExpositionEdit()->text(), "");

    // Emptying a shared subtitle empties it in every row.
    dialog.SubtitleEdit()->clear();
    // The duration was shown blank (1 and 3), so "9" counts as a change and goes to both rows.
    dialog.DurationEdit()->setText("9");
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    dialog.ApplyToList(list_);
    EXPECT_EQ(list_.GetCellText(0, 3), "");
    EXPECT_EQ(list_.GetCellText(2, 3), "");
    EXPECT_EQ(list_.GetCellText(0, 2), "9");
    EXPECT_EQ(list_.GetCellText(2, 2), "9");
    // The exposition box was left blank, so each row keeps its own seconds.
    EXPECT_EQ(list_.GetCellText(0, 1), "4");
    EXPECT_EQ(list_.GetCellText(2, 1), "7");
}

TEST_F(SlideSetDlgTest, TypingIntoAMixedSubtitleAndDeletingItClearsEveryRow) {
    list_.SetRowStates(0, Selected);
    list_.SetRowStates(1, Selected);
    RecordingSlideSetDlg dialog;
    dialog.LoadFromList(list_);
    dialog.show();
    // Typing and then deleting leaves the same empty text that was shown. isModified still marks
    // the subtitle as changed, so both rows get "".
    QTest::keyClicks(dialog.SubtitleEdit(), "x");
    QTest::keyClick(dialog.SubtitleEdit(), Qt::Key_Backspace);
    dialog.accept();
    dialog.ApplyToList(list_);
    EXPECT_EQ(list_.GetCellText(0, 3), "");
    EXPECT_EQ(list_.GetCellText(1, 3), "");
    // The number boxes were never touched.
    EXPECT_EQ(list_.GetCellText(1, 1), "5");
}

// With nothing selected, LoadFromList keeps 0, 0 and "" unmixed, and ApplyToList finds no selected
// row to write.
TEST_F(SlideSetDlgTest, NoSelectionShowsZerosAndChangesNothing) {
    RecordingSlideSetDlg dialog;
    dialog.LoadFromList(list_);
    EXPECT_EQ(dialog.ExpositionEdit()->text(), "0");
    EXPECT_EQ(dialog.DurationEdit()->text(), "0");
    EXPECT_EQ(dialog.SubtitleEdit()->text(), "");
    dialog.accept();
    dialog.ApplyToList(list_);
    EXPECT_EQ(list_.GetCellText(0, 1), "4");
}

TEST_F(SlideSetDlgTest, EditsMustHoldWholeNumbersButAnySize) {
    list_.SetRowStates(1, Selected);
    struct Case {
        const char* exposition;
        const char* duration;
        // The edit that accept should blame. Accept checks exposition before duration, so only the
        // first bad box is reported.
        QLineEdit* (CSlideSetDlg::*refused)() const;   // null: accepted
    };
    // Row 1 shows exposition "5" and duration "2". A duration of "2" is therefore unchanged and
    // never parsed, so each case tests only the box it alters.
    const Case cases[] = {
        {"", "2", &CSlideSetDlg::ExpositionEdit},              // emptied, not left as shown
        {"2.5", "2", &CSlideSetDlg::ExpositionEdit},           // pasted: never read as 25
        {"-3", "2", &CSlideSetDlg::ExpositionEdit},
        {"1000", "99999999999", &CSlideSetDlg::DurationEdit},  // does not fit an integer
        {"1000", "2", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exposition) + " / " + c.duration);
        // A fresh dialog for each case, because a refused accept keeps the dialog open with its
        // count of errors.
        RecordingSlideSetDlg dialog;
        dialog.LoadFromList(list_);
        dialog.ExpositionEdit()->setText(c.exposition);
        dialog.DurationEdit()->setText(c.duration);
        dialog.accept();
        if (c.refused) {
            EXPECT_EQ(dialog.errors, 1);
            EXPECT_EQ(dialog.lastErrorEdit, (dialog.*c.refused)());
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            continue;
        }
        EXPECT_EQ(dialog.errors, 0);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        dialog.ApplyToList(list_);
        // Only the accepted case gets here. Its duration "2" matched what was shown, so only the
        // exposition is written.
        EXPECT_EQ(list_.GetCellText(1, 1), "1000");
    }
}

TEST_F(SlideSetDlgTest, APastedDecimalStaysVisibleAndIsRefused) {
    list_.SetRowStates(0, Selected);
    RecordingSlideSetDlg dialog;
    dialog.LoadFromList(list_);
    dialog.show();
    QApplication::clipboard()->setText("2.5");
    dialog.ExpositionEdit()->selectAll();
    // paste() goes around the key filter, which only drops key presses that would type a
    // non-digit.
    dialog.ExpositionEdit()->paste();
    EXPECT_EQ(dialog.ExpositionEdit()->text(), "2.5");
    dialog.accept();
    EXPECT_EQ(dialog.errors, 1);
    EXPECT_EQ(dialog.lastErrorEdit, dialog.ExpositionEdit());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The refused OK set no changed flags, so the cell keeps its 4.
    EXPECT_EQ(list_.GetCellText(0, 1), "4");
}

TEST_F(SlideSetDlgTest, CancelChangesNothing) {
    list_.SetRowStates(0, Selected);
    RecordingSlideSetDlg dialog;
    dialog.LoadFromList(list_);
    dialog.ExpositionEdit()->setText("77");
    // reject skips accept, so no changed flag is set and the loaded values stay as they were.
    dialog.reject();
    EXPECT_EQ(dialog.exposition, 4);
    EXPECT_EQ(list_.GetCellText(0, 1), "4");
}

TEST_F(SlideSetDlgTest, ArrowsStepOneSecondWithinTheirRanges) {
    RecordingSlideSetDlg dialog;
    // Without LoadFromList, showEvent's WriteValuesToEdits puts these values into the boxes.
    dialog.exposition = 4;   // as new slides are
    dialog.duration = 1;
    dialog.show();
    EXPECT_EQ(dialog.ExpositionEdit()->text(), "4");
    dialog.ExpositionArrow(true)->click();
    EXPECT_EQ(dialog.ExpositionEdit()->text(), "5");
    dialog.ExpositionArrow(false)->click();
    dialog.ExpositionArrow(false)->click();
    EXPECT_EQ(dialog.ExpositionEdit()->text(), "3");
    dialog.DurationArrow(false)->click();
    dialog.DurationArrow(false)->click();
    // 1 steps down to 0, and the second step is clamped at kDurationMin.
    EXPECT_EQ(dialog.DurationEdit()->text(), "0");   // the bottom of the range holds
    // The event filter turns the Up key into the same step as the up arrow.
    QTest::keyClick(dialog.DurationEdit(), Qt::Key_Up);
    EXPECT_EQ(dialog.DurationEdit()->text(), "1");

    struct Edge {
        QLineEdit* edit;
        QToolButton* up;
        const char* top;
    };
    for (const Edge& edge : {Edge{dialog.ExpositionEdit(), dialog.ExpositionArrow(true), "3600"},
                             Edge{dialog.DurationEdit(), dialog.DurationArrow(true), "60"}}) {
        edge.edit->setText(edge.top);
        edge.up->click();
        // Top plus one is clamped back to the top of the range.
        EXPECT_EQ(edge.edit->text(), edge.top);
    }
    // A typed value above the range comes back to its top with the next arrow.
    dialog.DurationEdit()->setText("500");
    dialog.DurationArrow(false)->click();
    // 500 minus 1 is 499, which the clamp brings down to kDurationMax, 60.
    EXPECT_EQ(dialog.DurationEdit()->text(), "60");

    // Only digits can be typed.
    dialog.ExpositionEdit()->clear();
    // The filter swallows the key presses for "a", "-" and ".", so only the digits arrive.
    QTest::keyClicks(dialog.ExpositionEdit(), "1a2-.5");
    EXPECT_EQ(dialog.ExpositionEdit()->text(), "125");
}

TEST_F(SlideSetDlgTest, SettingsCommandRunsTheDialogModally) {
    list_.SetRowStates(1, Selected);
    list_.SetRowStates(3, Selected);
    bool sawDialog = false;
    // A zero-delay timer fires once exec's event loop is running, so the modal dialog can be found
    // and answered from inside it.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CSlideSetDlg*>(QApplication::activeModalWidget());
        if (!dialog) return;
        sawDialog = true;
        EXPECT_EQ(dialog->ExpositionEdit()->text(), "");   // 5 and 8
        EXPECT_EQ(dialog->SubtitleEdit()->text(), "");
        dialog->SubtitleEdit()->setText("both");
        dialog->accept();
    });
    // With no transitions given, the transition list holds only the default cycle name.
    EXPECT_TRUE(OpenSlideSettings(list_, nullptr));
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(list_.GetCellText(1, 3), "both");
    EXPECT_EQ(list_.GetCellText(3, 3), "both");
    EXPECT_EQ(list_.GetCellText(1, 1), "5");   // each row keeps its own seconds
    EXPECT_EQ(list_.GetCellText(3, 1), "8");
    // Row 0 was not selected and keeps its subtitle.
    EXPECT_EQ(list_.GetCellText(0, 3), "first");

    CReportCtrl empty;
    empty.SetColumns("A;B;C;D");
    // An empty list makes OpenSlideSettings return false before any dialog is built.
    EXPECT_FALSE(OpenSlideSettings(empty, nullptr));   // returns without showing anything
}

TEST_F(SlideSetDlgTest, ListsShowTheSharedNameOrBlankAndOnlyAChangedListIsWritten) {
    // Row 2's empty cells are read as the defaults "Cycle" and "None". "WipeLeft" is not among the
    // transition choices, so ShowChoice adds it to the list.
    const char* named[][2] = {{"Dissolve", "Zoom in"}, {"Dissolve", "Pan left"}, {"", ""}, {"WipeLeft", "Auto"}};
    struct Case {
        std::vector<int> rows;
        const char* shownTransition;   // "": blank, the rows differ
        const char* shownMotion;
        const char* pickTransition;    // nullptr: left alone
        const char* pickMotion;
        const char* after[4][2];       // every row's cells after OK
    };
    const Case cases[] = {
        // Rows that share the transition but not the motion: a new transition for both, the
        // motion left blank keeps each row's own.
        {{0, 1}, "Dissolve", "", "FadeBlack", nullptr,
         {{"FadeBlack", "Zoom in"}, {"FadeBlack", "Pan left"}, {"", ""}, {"WipeLeft", "Auto"}}},
        // Empty cells read as the defaults; a motion picked for rows that differed is written.
        {{2, 3}, "", "", nullptr, "Pan up",
         {{"Dissolve", "Zoom in"}, {"Dissolve", "Pan left"}, {"", "Pan up"}, {"WipeLeft", "Pan up"}}},
        // One row: its own names; picking what is shown changes nothing.
        {{3}, "WipeLeft", "Auto", "WipeLeft", "Auto",
         {{"Dissolve", "Zoom in"}, {"Dissolve", "Pan left"}, {"", ""}, {"WipeLeft", "Auto"}}},
        {{2}, "Cycle", "None", "Dissolve", nullptr,
         {{"Dissolve", "Zoom in"}, {"Dissolve", "Pan left"}, {"Dissolve", ""}, {"WipeLeft", "Auto"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.front());
        // Each case rewrites the shared list, so the selection and the name cells are reset first.
        list_.clearSelection();
        for (int row = 0; row < 4; ++row) {
            list_.SetCellText(row, 4, named[row][0]);
            list_.SetCellText(row, 5, named[row][1]);
        }
        for (int row : c.rows) list_.SetRowStates(row, Selected);
        RecordingSlideSetDlg dialog;
        dialog.SetTransitionChoices({"Cycle", "Dissolve", "FadeBlack"});
        dialog.LoadFromList(list_);
        EXPECT_EQ(dialog.TransitionBox()->currentText(), c.shownTransition);
        EXPECT_EQ(dialog.MotionBox()->currentText(), c.shownMotion);
        EXPECT_EQ(dialog.MotionBox()->count(), 8);   // every motion is offered
        // Choosing the text already shown leaves it equal to the shown text, so that list is not
        // written. Choosing another text marks it changed.
        if (c.pickTransition) dialog.TransitionBox()->setCurrentText(c.pickTransition);
        if (c.pickMotion) dialog.MotionBox()->setCurrentText(c.pickMotion);
        dialog.accept();
        dialog.ApplyToList(list_);
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(list_.GetCellText(row, 4), c.after[row][0]) << row;
            EXPECT_EQ(list_.GetCellText(row, 5), c.after[row][1]) << row;
            // The expositions 4, 5, 7 and 8 come from the fixture and no case touches them.
            EXPECT_EQ(list_.GetCellText(row, 1), QString::number(row < 2 ? row + 4 : row + 5)) << row;
        }
    }
}

TEST(LeadingDigitsValueTest, ReadsOnlyLeadingDigits) {
    EXPECT_EQ(LeadingDigitsValue("12abc"), 12);
    EXPECT_EQ(LeadingDigitsValue("abc"), 0);
    EXPECT_EQ(LeadingDigitsValue(""), 0);
    // Fourteen nines exceed INT_MAX; the value is capped at each digit, so it stops at 2147483647.
    EXPECT_EQ(LeadingDigitsValue("99999999999999"), 2147483647);
}

}  // namespace
}  // namespace velora
