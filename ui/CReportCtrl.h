// The slide list: a report-style list on Qt's item views. Columns come from one text, rows
// carry a record with per-cell colours, column 0 shows a thumbnail from the control's image
// list, rows move with all their content, and a click on a heading sorts by a typed comparison.
#pragma once

#include "ui/ReportColumns.h"

#include <QColor>
#include <QPixmap>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace velora {

// A row's state, and as a filter which rows an operation applies to. A row is always exactly
// one of Selected/Unselected, Checked/Unchecked and Focused/Unfocused; a filter matches when it
// holds All or all of its bits are in the row's state.
enum RowState : unsigned {
    All = 0x01,
    Selected = 0x02,
    Unselected = 0x04,
    Checked = 0x08,
    Unchecked = 0x10,
    Focused = 0x20,
    Unfocused = 0x40,
};

// The thumbnails the rows point into by index (the window adds one per picture, 60 × 45).
class CImageList {
public:
    explicit CImageList(QSize imageSize) : imageSize_(imageSize) {}
    QSize ImageSize() const { return imageSize_; }
    int Add(const QPixmap& image) {
        images_.push_back(image);
        return static_cast<int>(images_.size()) - 1;
    }
    int Count() const { return static_cast<int>(images_.size()); }
    QPixmap Image(int index) const {
        return index >= 0 && index < Count() ? images_[static_cast<size_t>(index)] : QPixmap();
    }

private:
    QSize imageSize_;
    std::vector<QPixmap> images_;
};

// Owned by its row and moved with it; the colours are read whenever a cell is drawn.
struct ReportRowRecord {
    quintptr itemData = 0;            // the caller's own value; the program never sets it
    std::vector<QColor> textColors;   // one per column
    std::vector<QColor> backColors;
    bool checked = false;
};

class CReportCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CReportCtrl(QWidget* parent = nullptr);
    ~CReportCtrl() override;

    // Removes every row and column, then adds the columns of "Heading, width, align;...".
    // Returns whether at least one column was added.
    bool SetColumns(const QString& columnText);
    void SetRowImageList(std::shared_ptr<CImageList> images);
    std::shared_ptr<CImageList> RowImageList() const { return images_; }
    void SetGridLines(bool on);
    bool GridLines() const { return gridLines_; }

    // Returns the new row's index (an index past the end appends), or -1.
    int InsertRow(int index, const QString& text);
    bool SetCellText(int row, int column, const QString& text);
    bool SetCellNumber(int row, int column, int value);
    bool SetCellImage(int row, int column, int imageIndex);
    int GetCellImage(int row, int column) const;   // -1: none
    QString GetCellText(int row, int column) const;
    bool SetCellColors(int row, int column, const QColor& text, const QColor& background);
    ReportRowRecord* GetRowRecord(int row) const;

    int GetRowCount(unsigned filter = All) const;
    // The first row after `after` (from row 0 when after < 0) matching filter, or -1.
    int FindNextRow(unsigned filter, int after = -1) const;
    unsigned GetRowStates(int row) const;
    bool SetRowStates(int row, unsigned flags);

    // Move one row with its record, texts, thumbnails, selection and focus; `to` is clamped.
    // Return the row's new index, or -1 when `from` is no row.
    int MoveRow(int from, int to);
    int MoveRowUp(int row, int distance = 1) { return MoveRow(row, row - distance); }
    int MoveRowDown(int row, int distance = 1) { return MoveRow(row, row + distance); }

    // Deletes the matching rows; returns how many.
    int DeleteRows(unsigned filter);

    // Sorts every row by one column with CompareCells; nothing happens for a column that does
    // not exist, a hidden or unclickable header, or the order already in place.
    void SortRows(int column, bool ascending);
    int SortColumn() const { return sortColumn_; }
    bool SortAscending() const { return sortAscending_; }

    // What a click on heading `column` does: ascending, unless that column is already sorted
    // ascending, then descending.
    void OnHeaderClicked(int column);

    Qt::Alignment ColumnTextAlignment(int column) const;

signals:
    // After every completed sort (the parent's sort notification).
    void RowsSorted(int column, bool ascending);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Row;
    Row* RowAt(int row) const;
    void ForgetSort();
    void ShowCellImage(Row* item, int column) const;

    // Qt moves selection and focus around when items are taken out; these put them back.
    struct ViewState {
        QTreeWidgetItem* current = nullptr;
        QList<QTreeWidgetItem*> selected;
    };
    ViewState SaveViewState() const;
    void RestoreViewState(const ViewState& state);

    std::shared_ptr<CImageList> images_;
    std::vector<Qt::Alignment> alignments_;
    bool gridLines_ = false;
    int sortColumn_ = -1;
    bool sortAscending_ = true;
};

}  // namespace velora
