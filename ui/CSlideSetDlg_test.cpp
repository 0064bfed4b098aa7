#include "ui/CSlideSetDlg.h"

#include "ui/CReportCtrl.h"
#include "ui/QtTestMain_test_support.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velora {
namespace {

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
        list_.SetColumns("Image File, 250;Exposition, 70; Transition, 65;Subtitle, 150");
        const char* rows[][4] = {{"a.jpg", "4", "1", "first"},
                                 {"b.jpg", "5", "2", "second"},
                                 {"c.jpg", "7", "3", ""},
                                 {"d.jpg", "8", "4", "untouched"}};
        for (const auto& cells : rows) {
            int row = list_.InsertRow(list_.GetRowCount(), cells[0]);
            for (int column = 1; column < 4; ++column) list_.SetCellText(row, column, cells[column]);
        }
    }
    CReportCtrl list_;
};

TEST_F(SlideSetDlgTest, OkWritesTheValuesIntoEverySelectedRow) {
    for (int row : {0, 1, 2}) list_.SetRowStates(row, Selected);
    RecordingSlideSetDlg dialog;
    dialog.LoadFromList(list_);
    EXPECT_EQ(dialog.ExpositionEdit()->text(), "4");
    EXPECT_EQ(dialog.DurationEdit()->text(), "1");
    EXPECT_EQ(dialog.SubtitleEdit()->text(), "first");

    dialog.ExpositionEdit()->setText("6");
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    dialog.ApplyToList(list_);
    for (int row : {0, 1, 2}) {
        EXPECT_EQ(list_.GetCellText(row, 1), "6");
        EXPECT_EQ(list_.GetCellText(row, 2), "1");
        EXPECT_EQ(list_.GetCellText(row, 3), "first");
    }
    EXPECT_EQ(list_.GetCellText(3, 1), "8");
    EXPECT_EQ(list_.GetCellText(3, 3), "untouched");
}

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

TEST_F(SlideSetDlgTest, EditsMustHoldIntegersButAnySize) {
    list_.SetRowStates(1, Selected);
    RecordingSlideSetDlg dialog;
    dialog.LoadFromList(list_);
    dialog.ExpositionEdit()->setText("");
    dialog.accept();
    EXPECT_EQ(dialog.errors, 1);
    EXPECT_EQ(dialog.lastErrorEdit, dialog.ExpositionEdit());
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    dialog.ExpositionEdit()->setText("1000");
    dialog.DurationEdit()->setText("99999999999");   // does not fit an integer
    dialog.accept();
    EXPECT_EQ(dialog.errors, 2);
    EXPECT_EQ(dialog.lastErrorEdit, dialog.DurationEdit());

    dialog.DurationEdit()->setText("2");
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    dialog.ApplyToList(list_);
    EXPECT_EQ(list_.GetCellText(1, 1), "1000");
}

TEST_F(SlideSetDlgTest, CancelChangesNothing) {
    list_.SetRowStates(0, Selected);
    RecordingSlideSetDlg dialog;
    dialog.LoadFromList(list_);
    dialog.ExpositionEdit()->setText("77");
    dialog.reject();
    EXPECT_EQ(dialog.exposition, 4);
    EXPECT_EQ(list_.GetCellText(0, 1), "4");
}

TEST_F(SlideSetDlgTest, ArrowsStayWithinTheirRanges) {
    RecordingSlideSetDlg dialog;
    dialog.exposition = 4;   // below the arrows' range, as new slides are
    dialog.duration = 200;
    dialog.show();
    EXPECT_EQ(dialog.ExpositionEdit()->text(), "4");
    dialog.ExpositionArrow(true)->click();
    EXPECT_EQ(dialog.ExpositionEdit()->text(), "50");
    dialog.ExpositionArrow(true)->click();
    EXPECT_EQ(dialog.ExpositionEdit()->text(), "51");
    dialog.DurationArrow(true)->click();
    EXPECT_EQ(dialog.DurationEdit()->text(), "200");
    QTest::keyClick(dialog.DurationEdit(), Qt::Key_Down);
    EXPECT_EQ(dialog.DurationEdit()->text(), "199");
    dialog.ExpositionEdit()->setText("300");
    dialog.ExpositionArrow(true)->click();
    EXPECT_EQ(dialog.ExpositionEdit()->text(), "300");
    // Only digits can be typed.
    dialog.ExpositionEdit()->clear();
    QTest::keyClicks(dialog.ExpositionEdit(), "1a2-");
    EXPECT_EQ(dialog.ExpositionEdit()->text(), "12");
}

TEST_F(SlideSetDlgTest, SettingsCommandRunsTheDialogModally) {
    list_.SetRowStates(1, Selected);
    list_.SetRowStates(3, Selected);
    bool sawDialog = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CSlideSetDlg*>(QApplication::activeModalWidget());
        if (!dialog) return;
        sawDialog = true;
        EXPECT_EQ(dialog->ExpositionEdit()->text(), "5");
        EXPECT_EQ(dialog->SubtitleEdit()->text(), "second");
        dialog->SubtitleEdit()->setText("both");
        dialog->accept();
    });
    EXPECT_TRUE(OpenSlideSettings(list_, nullptr));
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(list_.GetCellText(1, 3), "both");
    EXPECT_EQ(list_.GetCellText(3, 3), "both");
    EXPECT_EQ(list_.GetCellText(3, 1), "5");
    EXPECT_EQ(list_.GetCellText(0, 3), "first");

    CReportCtrl empty;
    empty.SetColumns("A;B;C;D");
    EXPECT_FALSE(OpenSlideSettings(empty, nullptr));   // returns without showing anything
}

TEST(LeadingDigitsValueTest, ReadsOnlyLeadingDigits) {
    EXPECT_EQ(LeadingDigitsValue("12abc"), 12);
    EXPECT_EQ(LeadingDigitsValue("abc"), 0);
    EXPECT_EQ(LeadingDigitsValue(""), 0);
    EXPECT_EQ(LeadingDigitsValue("99999999999999"), 2147483647);
}

}  // namespace
}  // namespace velora
