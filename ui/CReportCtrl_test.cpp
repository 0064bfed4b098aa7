/*
 * Drives the slide list through its public calls and through real header clicks, key presses and
 * screenshots. The fixture builds a shown four-column list with a shared 60 × 45 image list and
 * grid lines. AddRows fills rows whose texts, numbers and thumbnail indexes follow the row number,
 * so each test can tell which row landed where after a move, sort or delete. Checks read back
 * through GetCellText, GetRowStates and GetRowRecord rather than through Qt's items.
 */
#include "ui/CReportCtrl.h"

#include "ui/QtTestMain_test_support.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace velora {
namespace {

// Headings keep their leading spaces, so the third heading is " Transition". No alignment is
// given, so every column gets the default.
constexpr const char* kSlideColumns = "Image File, 250;Exposition, 70; Transition, 65;Subtitle, 150";

class ReportCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        list_ = std::make_unique<CReportCtrl>();
        images_ = std::make_shared<CImageList>(QSize(60, 45));
        ASSERT_TRUE(list_->SetColumns(kSlideColumns));
        // The image list is attached after the columns, so rows added later have their thumbnails
        // resolved when SetCellImage is called.
        list_->SetRowImageList(images_);
        list_->SetGridLines(true);
        list_->resize(600, 300);
        // The list is shown so that geometry, header clicks and grabs reflect a laid-out widget.
        list_->show();
    }
    // Rows "pic0.jpg".."picN.jpg" with exposition i+1, each with its own thumbnail.
    void AddRows(int count) {
        // The image list starts empty, so the index Add returns equals i, and row i's thumbnail
        // index is i. Each thumbnail gets its own red level.
        for (int i = 0; i < count; ++i) {
            int row = list_->InsertRow(list_->GetRowCount(), QString("pic%1.jpg").arg(i));
            list_->SetCellNumber(row, 1, i + 1);
            list_->SetCellText(row, 2, "1");
            list_->SetCellText(row, 3, QString("sub%1").arg(i));
            QPixmap thumb(60, 45);
            thumb.fill(QColor(i * 40, 0, 0));
            list_->SetCellImage(row, 0, images_->Add(thumb));
        }
    }
    // Reads one column from top to bottom, so whole orders can be compared.
    QStringList Column(int column) const {
        QStringList cells;
        for (int row = 0; row < list_->GetRowCount(); ++row) cells << list_->GetCellText(row, column);
        return cells;
    }
    std::unique_ptr<CReportCtrl> list_;
    std::shared_ptr<CImageList> images_;
};

TEST_F(ReportCtrlTest, ColumnsFromText) {
    ASSERT_EQ(list_->columnCount(), 4);
    EXPECT_EQ(list_->headerItem()->text(2), " Transition");
    EXPECT_EQ(list_->columnWidth(0), 250);
    EXPECT_EQ(list_->columnWidth(2), 65);

    // "First" has no width or alignment and gets 100 and left. Code 2 gives right and code 1 gives
    // centre.
    EXPECT_TRUE(list_->SetColumns("First;Second,80,2;Third,40,1"));
    ASSERT_EQ(list_->columnCount(), 3);
    EXPECT_EQ(list_->columnWidth(0), 100);
    EXPECT_TRUE(list_->ColumnTextAlignment(0) & Qt::AlignLeft);
    EXPECT_EQ(list_->columnWidth(1), 80);
    EXPECT_TRUE(list_->ColumnTextAlignment(1) & Qt::AlignRight);
    EXPECT_TRUE(list_->ColumnTextAlignment(2) & Qt::AlignHCenter);
    // Separators alone give no columns: the call returns false and the old columns are gone.
    EXPECT_FALSE(list_->SetColumns(";;"));
    EXPECT_EQ(list_->columnCount(), 0);
}

TEST_F(ReportCtrlTest, InsertReadAndStates) {
    AddRows(3);
    // Index 99, past the three rows, appends at 3, while -1 is refused.
    EXPECT_EQ(list_->InsertRow(99, "end.jpg"), 3);
    EXPECT_EQ(list_->InsertRow(-1, "bad"), -1);
    EXPECT_EQ(list_->GetCellText(1, 3), "sub1");
    EXPECT_EQ(list_->GetCellText(9, 0), "");
    EXPECT_EQ(list_->GetCellImage(2, 0), 2);
    // itemData starts at 0, and the colour vectors hold one entry per column.
    EXPECT_EQ(list_->GetRowRecord(0)->itemData, 0u);
    EXPECT_EQ(list_->GetRowRecord(0)->textColors.size(), 4u);

    list_->SetRowStates(1, Selected | Focused);
    EXPECT_EQ(list_->GetRowStates(1), unsigned(Selected | Unchecked | Focused));
    EXPECT_EQ(list_->GetRowStates(0), unsigned(Unselected | Unchecked | Unfocused));
    list_->SetRowStates(3, Selected);
    // Rows 1 and 3 are selected, so 2 match. Selected | Focused needs both bits, and only row 1
    // has them. Unselected matches rows 0 and 2.
    EXPECT_EQ(list_->GetRowCount(Selected), 2);
    EXPECT_EQ(list_->GetRowCount(Selected | Focused), 1);
    EXPECT_EQ(list_->GetRowCount(Unselected), 2);
    EXPECT_EQ(list_->GetRowCount(0), 0);
    EXPECT_EQ(list_->FindNextRow(Selected, -1), 1);
    EXPECT_EQ(list_->FindNextRow(Selected, 1), 3);
    EXPECT_EQ(list_->FindNextRow(Selected, 3), -1);
    // An `after` of -5 starts the search at row 0.
    EXPECT_EQ(list_->FindNextRow(All, -5), 0);
    list_->SetRowStates(1, Unselected | Unfocused);
    EXPECT_EQ(list_->GetRowStates(1), unsigned(Unselected | Unchecked | Unfocused));
}

TEST_F(ReportCtrlTest, MoveRowCarriesEverything) {
    AddRows(5);
    list_->SetRowStates(2, Selected | Focused);
    list_->SetCellColors(2, 1, Qt::red, Qt::yellow);
    // The record pointer is kept to prove that the move carries the same record rather than a
    // copy.
    ReportRowRecord* record = list_->GetRowRecord(2);

    // Target 99 clamps to the last row, 4.
    EXPECT_EQ(list_->MoveRow(2, 99), 4);
    EXPECT_EQ(list_->GetCellText(4, 0), "pic2.jpg");
    EXPECT_EQ(list_->GetCellText(4, 1), "3");
    EXPECT_EQ(list_->GetCellText(4, 3), "sub2");
    EXPECT_EQ(list_->GetCellImage(4, 0), 2);
    EXPECT_EQ(list_->GetRowRecord(4), record);
    EXPECT_EQ(record->backColors[1], QColor(Qt::yellow));
    EXPECT_EQ(list_->GetRowStates(4), unsigned(Selected | Unchecked | Focused));
    EXPECT_EQ(list_->GetRowCount(Selected), 1);
    EXPECT_EQ(Column(0), (QStringList{"pic0.jpg", "pic1.jpg", "pic3.jpg", "pic4.jpg", "pic2.jpg"}));

    // Moving up from row 0, or down from the last row, clamps to where the row already is. Row 7
    // does not exist. Moving up by 2 from row 4 lands on row 2.
    EXPECT_EQ(list_->MoveRowUp(0, 1), 0);
    EXPECT_EQ(list_->MoveRowDown(4, 1), 4);
    EXPECT_EQ(list_->MoveRow(7, 0), -1);
    EXPECT_EQ(list_->MoveRowUp(4, 2), 2);
    EXPECT_EQ(list_->GetCellText(2, 0), "pic2.jpg");
    EXPECT_EQ(list_->GetRowStates(2), unsigned(Selected | Unchecked | Focused));
}

TEST_F(ReportCtrlTest, HeaderClicksSortAscendingThenDescending) {
    const char* values[] = {"4", "10", "1"};
    for (const char* value : values) {
        int row = list_->InsertRow(list_->GetRowCount(), QString("p%1").arg(value));
        list_->SetCellText(row, 1, value);
    }
    list_->SetRowStates(0, Selected | Focused);   // the row holding 4
    QSignalSpy sorted(list_.get(), &CReportCtrl::RowsSorted);

    // A click 10 px inside section 1's heading goes through sectionClicked to OnHeaderClicked.
    QTest::mouseClick(list_->header()->viewport(), Qt::LeftButton, {},
                      QPoint(list_->header()->sectionViewportPosition(1) + 10, 5));
    // The cells sort in numeric order; a plain text order would put "10" before "4".
    EXPECT_EQ(Column(1), (QStringList{"1", "4", "10"}));
    // The row holding 4 moved to index 1 and kept its selection and focus.
    EXPECT_EQ(list_->GetRowStates(1), unsigned(Selected | Unchecked | Focused));
    list_->OnHeaderClicked(1);
    EXPECT_EQ(Column(1), (QStringList{"10", "4", "1"}));
    EXPECT_EQ(Column(0), (QStringList{"p10", "p4", "p1"}));
    // One signal is sent per sort, carrying the column and the direction.
    ASSERT_EQ(sorted.count(), 2);
    EXPECT_EQ(sorted.at(0).at(0).toInt(), 1);
    EXPECT_TRUE(sorted.at(0).at(1).toBool());
    EXPECT_FALSE(sorted.at(1).at(1).toBool());

    // An edit forgets the order: the next click sorts ascending again.
    list_->SetCellText(0, 1, "10");
    // Row 0 already held "10", yet setting the same text still forgot the sort, so this click
    // sorts ascending.
    list_->OnHeaderClicked(1);
    EXPECT_EQ(Column(1), (QStringList{"1", "4", "10"}));
    // The same order again, a missing column or an unclickable header: nothing happens.
    list_->SortRows(1, true);
    list_->SortRows(7, false);
    list_->header()->setSectionsClickable(false);
    list_->SortRows(1, false);
    // Only the ascending sort after the edit emitted, so the count grew from 2 to 3 and no
    // further.
    EXPECT_EQ(sorted.count(), 3);
}

TEST_F(ReportCtrlTest, SortsHexThenPercentNumbers) {
    const char* cells[][2] = {{"cafe", "12.5%"}, {"bead", "3%"}};
    for (const auto& cell : cells) {
        int row = list_->InsertRow(list_->GetRowCount(), cell[0]);
        list_->SetCellText(row, 3, cell[0]);
        list_->SetCellText(row, 2, cell[1]);
    }
    list_->SortRows(3, true);
    EXPECT_EQ(Column(3), (QStringList{"bead", "cafe"}));
    list_->SortRows(2, true);
    // The percent cells sort by value, 3 before 12.5, where text order would put "12.5%" first.
    EXPECT_EQ(Column(2), (QStringList{"3%", "12.5%"}));
}

TEST_F(ReportCtrlTest, DeleteRowsByFilter) {
    AddRows(4);
    list_->SetRowStates(1, Selected);
    list_->SetRowStates(2, Selected);
    // Rows 1 and 2 are deleted, and pic3 keeps its thumbnail index 3 after moving up to row 1.
    EXPECT_EQ(list_->DeleteRows(Selected), 2);
    EXPECT_EQ(Column(0), (QStringList{"pic0.jpg", "pic3.jpg"}));
    EXPECT_EQ(list_->GetCellImage(1, 0), 3);
    // No selected rows remain, so nothing is deleted.
    EXPECT_EQ(list_->DeleteRows(Selected), 0);
    EXPECT_EQ(list_->DeleteRows(All), 2);
    EXPECT_EQ(list_->GetRowCount(), 0);
}

TEST_F(ReportCtrlTest, SpaceIsSwallowedAndCellsAreNotEditable) {
    AddRows(2);
    list_->SetRowStates(0, Selected | Focused);
    list_->setFocus();
    // keyPressEvent swallows Ctrl+Space, so row 0 stays selected.
    QTest::keyClick(list_.get(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(list_->GetRowStates(0) & Selected, unsigned(Selected));
    EXPECT_EQ(list_->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(ReportCtrlTest, CellsAreDrawnInTheirRecordColours) {
    AddRows(1);
    list_->SetCellColors(0, 3, QColor(0, 0, 255), QColor(0, 255, 0));
    QImage shot = list_->grab().toImage();
    QRect cell = list_->visualItemRect(list_->topLevelItem(0));
    // 140 px into the 150-px subtitle column lies past the short text "sub0", where only the cell
    // background is drawn. The pixel there must therefore be the record's green.
    int x = list_->header()->sectionViewportPosition(3) + 140;   // right of the subtitle text
    QPoint inViewport(x, cell.center().y());
    QPoint inWidget = list_->viewport()->mapTo(list_.get(), inViewport);
    EXPECT_EQ(shot.pixelColor(inWidget), QColor(0, 255, 0));
}

}  // namespace
}  // namespace velora
