/*
 * Builds the slide list on a flat QTreeWidget whose top-level items are Row objects, each owning a
 * ReportRowRecord with per-cell colours and a checked flag. Because the record lives in the item,
 * taking an item out and reinserting it moves the colours, texts and stored image indexes
 * together; only selection and focus are saved and restored around such moves. The delegate reads
 * the record whenever a cell is painted, and it sizes every row for a thumbnail when an image list
 * is set. Sorting is done here rather than by Qt: texts are compared with CompareCells and the
 * items are reinserted in the new order. Inserts, edits and moves call ForgetSort, so the next
 * heading click starts ascending.
 */
#include "ui/CReportCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <numeric>

namespace velora {
namespace {

// Holds a cell's index into the image list. A cell that never got one has no value here, and that
// is read back as -1.
constexpr int kImageRole = Qt::UserRole + 1;

// Left, and any value the switch does not name, fall through to left alignment. Every result is
// also vertically centred.
Qt::Alignment ToQt(ColumnAlignment alignment) {
    switch (alignment) {
    case ColumnAlignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case ColumnAlignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnAlignment::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Paints each cell in its row record's colours, and the grid when asked for.
class ReportCellDelegate : public QStyledItemDelegate {
public:
    explicit ReportCellDelegate(CReportCtrl* list) : QStyledItemDelegate(list), list_(list) {}

protected:
    // Child items are skipped because the list only has top-level rows. InsertRow sizes both
    // colour vectors to the column count, so checking the text vector's length also guards the
    // background index. A column past that length keeps the style's default colours.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.parent().isValid()) return;
        const ReportRowRecord* record = list_->GetRowRecord(index.row());
        size_t column = static_cast<size_t>(index.column());
        if (!record || column >= record->textColors.size()) return;
        option->palette.setColor(QPalette::Text, record->textColors[column]);
        option->backgroundBrush = record->backColors[column];
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        // Grid lines go on each cell's right and bottom edges after the normal paint, so adjoining
        // cells form one grid. Saving and restoring the painter keeps the pen from leaking into
        // the next cell.
        if (!list_->GridLines()) return;
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

    // Every row is as high as a thumbnail, whether or not it has one: the list's rows share
    // one height, taken from the first row, so a first row without a picture would squash the
    // thumbnails of all the others.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize hint = QStyledItemDelegate::sizeHint(option, index);
        // Without an image list, rows keep their natural height.
        if (!list_->RowImageList()) return hint;
        QStyleOptionViewItem withImage = option;
        initStyleOption(&withImage, index);
        // The cell is measured as if it showed a decoration of the icon size, which
        // SetRowImageList takes from the list's image size. expandedTo keeps the larger value of
        // each dimension.
        withImage.features |= QStyleOptionViewItem::HasDecoration;
        withImage.decorationSize = list_->iconSize();
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        return hint.expandedTo(style->sizeFromContents(QStyle::CT_ItemViewItem, &withImage, QSize(), option.widget));
    }

private:
    CReportCtrl* list_;
};

}  // namespace

// The record is a member of the item, so it is destroyed with the row and keeps its address when
// the row is moved.
class CReportCtrl::Row : public QTreeWidgetItem {
public:
    ReportRowRecord record;
};

CReportCtrl::CReportCtrl(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Uniform heights take the first row's height for every row, which is why the delegate sizes
    // every row for a thumbnail.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own sorting stays off. Header clicks go to OnHeaderClicked, which reorders the items
    // itself.
    setSortingEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setSectionsClickable(true);
    // The last section does not stretch, so the widths from SetColumns stand as given.
    header()->setStretchLastSection(false);
    setItemDelegate(new ReportCellDelegate(this));
    connect(header(), &QHeaderView::sectionClicked, this, &CReportCtrl::OnHeaderClicked);
}

CReportCtrl::~CReportCtrl() = default;

CReportCtrl::Row* CReportCtrl::RowAt(int row) const {
    // Returns null for an index outside the rows. The cast relies on every top-level item having
    // been created as a Row by InsertRow.
    if (row < 0 || row >= topLevelItemCount()) return nullptr;
    return static_cast<Row*>(topLevelItem(row));
}

void CReportCtrl::ForgetSort() {
    // With no sorted column remembered, OnHeaderClicked next sorts ascending, and SortRows no
    // longer treats the old order as already in place.
    sortColumn_ = -1;
    sortAscending_ = true;
}

bool CReportCtrl::SetColumns(const QString& columnText) {
    // clear() drops every row first, so no row outlives the columns its colour vectors were sized
    // for.
    clear();
    std::vector<ColumnLayout> columns = ParseColumnText(columnText.toStdString());
    // The alignments are kept so they can be applied to the headings below and to each row
    // inserted later.
    alignments_.clear();
    setColumnCount(static_cast<int>(columns.size()));
    QStringList headings;
    for (const ColumnLayout& column : columns) {
        headings << QString::fromStdString(column.heading);
        alignments_.push_back(ToQt(column.alignment));
    }
    setHeaderLabels(headings);
    for (size_t i = 0; i < columns.size(); ++i) {
        int column = static_cast<int>(i);
        setColumnWidth(column, columns[i].width);
        headerItem()->setTextAlignment(column, alignments_[i]);
    }
    // A text such as ";;" parses to no columns, which leaves zero columns and returns false.
    return !columns.empty();
}

Qt::Alignment CReportCtrl::ColumnTextAlignment(int column) const {
    // Outside the columns this returns plain left, without the vertical centring the stored values
    // carry.
    if (column < 0 || column >= static_cast<int>(alignments_.size())) return Qt::AlignLeft;
    return alignments_[static_cast<size_t>(column)];
}

void CReportCtrl::SetRowImageList(std::shared_ptr<CImageList> images) {
    images_ = std::move(images);
    if (images_) setIconSize(images_->ImageSize());
    // Every cell's stored index is resolved again against the new list. Icons therefore appear for
    // indexes set earlier, and they disappear when the list is null.
    for (int row = 0; row < topLevelItemCount(); ++row)
        for (int column = 0; column < columnCount(); ++column) ShowCellImage(RowAt(row), column);
}

void CReportCtrl::SetGridLines(bool on) {
    gridLines_ = on;
    viewport()->update();
}

int CReportCtrl::InsertRow(int index, const QString& text) {
    // A negative index is refused, and so is an insert when there are no columns to hold the text.
    if (index < 0 || columnCount() == 0) return -1;
    // An index past the end appends: with 3 rows, 99 becomes 3.
    index = std::min(index, topLevelItemCount());
    auto* item = new Row;
    size_t columns = static_cast<size_t>(columnCount());
    // Colours start from the current palette's text and base colours, one entry per column;
    // SetCellColors and the delegate check against that length.
    item->record.textColors.assign(columns, palette().color(QPalette::Text));
    item->record.backColors.assign(columns, palette().color(QPalette::Base));
    for (int column = 0; column < columnCount(); ++column)
        item->setTextAlignment(column, ColumnTextAlignment(column));
    item->setText(0, text);
    // Rows are enabled and selectable only, so cells cannot be edited or checked in place.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    insertTopLevelItem(index, item);
    // A new row can break the sorted order, so the remembered sort is dropped.
    ForgetSort();
    return index;
}

bool CReportCtrl::SetCellText(int row, int column, const QString& text) {
    Row* item = RowAt(row);
    if (!item || column < 0 || column >= columnCount()) return false;
    // The sort is forgotten on every call, even when the text is unchanged.
    ForgetSort();
    item->setText(column, text);
    return true;
}

bool CReportCtrl::SetCellNumber(int row, int column, int value) {
    // The value is stored as decimal text, and sorting sees only that text through CompareCells.
    return SetCellText(row, column, QString::number(value));
}

void CReportCtrl::ShowCellImage(Row* item, int column) const {
    // With no list, or an index outside the list, the pixmap is null and the icon is cleared.
    int index = GetCellImage(indexOfTopLevelItem(item), column);
    QPixmap image = images_ && index >= 0 ? images_->Image(index) : QPixmap();
    item->setIcon(column, image.isNull() ? QIcon() : QIcon(image));
}

bool CReportCtrl::SetCellImage(int row, int column, int imageIndex) {
    Row* item = RowAt(row);
    if (!item || column < 0 || column >= columnCount()) return false;
    // The index is stored even when no list is set or the index is beyond the list's end, so a
    // later SetRowImageList can still show it. Images take no part in sorting, so the sort is not
    // forgotten here.
    item->setData(column, kImageRole, imageIndex);
    ShowCellImage(item, column);
    return true;
}

int CReportCtrl::GetCellImage(int row, int column) const {
    Row* item = RowAt(row);
    if (!item) return -1;
    QVariant image = item->data(column, kImageRole);
    return image.isValid() ? image.toInt() : -1;
}

QString CReportCtrl::GetCellText(int row, int column) const {
    Row* item = RowAt(row);
    return item && column >= 0 && column < columnCount() ? item->text(column) : QString();
}

bool CReportCtrl::SetCellColors(int row, int column, const QColor& text,
                                const QColor& background) {
    Row* item = RowAt(row);
    // The range check uses the record's colour vector, which InsertRow sized to the column count.
    if (!item || column < 0 || column >= static_cast<int>(item->record.textColors.size()))
        return false;
    item->record.textColors[static_cast<size_t>(column)] = text;
    item->record.backColors[static_cast<size_t>(column)] = background;
    // The colours live in the record rather than in the item's data, so the view has to be told to
    // repaint.
    viewport()->update();
    return true;
}

ReportRowRecord* CReportCtrl::GetRowRecord(int row) const {
    Row* item = RowAt(row);
    // The pointer stays valid while the row exists, including across moves and sorts. clear,
    // SetColumns and DeleteRows destroy it.
    return item ? &item->record : nullptr;
}

unsigned CReportCtrl::GetRowStates(int row) const {
    Row* item = RowAt(row);
    if (!item) return 0;
    // Each pair contributes exactly one bit, and Focused means the row is the view's current item.
    unsigned state = item->isSelected() ? Selected : Unselected;
    state |= item->record.checked ? Checked : Unchecked;
    state |= currentItem() == item ? Focused : Unfocused;
    return state;
}

bool CReportCtrl::SetRowStates(int row, unsigned flags) {
    Row* item = RowAt(row);
    if (!item) return false;
    // When both bits of a pair are given, the later test wins. Selected | Unselected leaves the
    // row unselected, and Focused | Unfocused on the same row leaves no current item.
    if (flags & Selected) item->setSelected(true);
    if (flags & Unselected) item->setSelected(false);
    if (flags & Checked) item->record.checked = true;
    if (flags & Unchecked) item->record.checked = false;
    QModelIndex index = indexFromItem(item);
    if (flags & Focused)
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    // Unfocused clears the current item only when that item is this row.
    if ((flags & Unfocused) && currentItem() == item)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    return true;
}

int CReportCtrl::GetRowCount(unsigned filter) const {
    // All counts every row. A filter of 0 counts nothing, because FindNextRow returns -1 at once.
    if (filter & All) return topLevelItemCount();
    int count = 0;
    for (int row = FindNextRow(filter, -1); row >= 0; row = FindNextRow(filter, row)) ++count;
    return count;
}

int CReportCtrl::FindNextRow(unsigned filter, int after) const {
    if (filter == 0) return -1;
    // An `after` below -1 still starts the search at row 0. A row matches only when it has every
    // bit of the filter, so Selected | Focused needs both.
    for (int row = std::max(after + 1, 0); row < topLevelItemCount(); ++row)
        if ((filter & All) || (GetRowStates(row) & filter) == filter) return row;
    return -1;
}

CReportCtrl::ViewState CReportCtrl::SaveViewState() const {
    // Items are kept as pointers. These stay valid because moves and sorts take items out and
    // reinsert them without deleting them.
    return {currentItem(), selectedItems()};
}

void CReportCtrl::RestoreViewState(const ViewState& state) {
    // The selection is rebuilt from scratch. The current item is then set with NoUpdate so that
    // setting it does not select anything.
    clearSelection();
    for (QTreeWidgetItem* item : state.selected) item->setSelected(true);
    QModelIndex current = state.current ? indexFromItem(state.current) : QModelIndex();
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    viewport()->update();
}

int CReportCtrl::MoveRow(int from, int to) {
    if (!RowAt(from)) return -1;
    // The target is clamped to the rows: with 5 rows, 99 becomes 4. Moving row 0 up by one clamps
    // to 0, which returns at once without forgetting the sort.
    to = std::clamp(to, 0, topLevelItemCount() - 1);
    if (from == to) return to;
    ForgetSort();
    // The item carries the record, every cell's text and thumbnail; only the view's selection
    // and focus need carrying over.
    ViewState state = SaveViewState();
    QTreeWidgetItem* item = takeTopLevelItem(from);
    insertTopLevelItem(to, item);
    RestoreViewState(state);
    return to;
}

int CReportCtrl::DeleteRows(unsigned filter) {
    setUpdatesEnabled(false);
    int deleted = 0;
    // All removes every row in one clear, and the records go with their items.
    if (filter & All) {
        deleted = topLevelItemCount();
        clear();
    } else {
        // Deleting a row shifts the rest up, so the next search restarts after row - 1, at the
        // same index. With rows 1 and 2 selected, row 1 is deleted first; the old row 2 becomes
        // row 1 and is found and deleted next, and then the search finds nothing.
        for (int row = FindNextRow(filter, -1); row >= 0; row = FindNextRow(filter, row - 1)) {
            delete takeTopLevelItem(row);
            ++deleted;
        }
    }
    setUpdatesEnabled(true);
    return deleted;
}

void CReportCtrl::OnHeaderClicked(int column) {
    // The sort is ascending unless this column is already sorted ascending. A column sorted
    // descending, or a different column, sorts ascending.
    bool ascending = !(column == sortColumn_ && sortAscending_);
    SortRows(column, ascending);
}

void CReportCtrl::SortRows(int column, bool ascending) {
    if (column < 0 || column >= columnCount()) return;
    if (isHeaderHidden() || !header()->sectionsClickable()) return;
    // A repeated request is skipped, so no signal is sent for it.
    if (column == sortColumn_ && ascending == sortAscending_) return;
    sortColumn_ = column;
    sortAscending_ = ascending;

    int count = topLevelItemCount();
    std::vector<std::string> cells;
    // The texts are copied once, so the comparator works on plain strings instead of asking the
    // items at every comparison.
    for (int row = 0; row < count; ++row) cells.push_back(GetCellText(row, column).toStdString());
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // A column can mix kinds of cells (numbers beside words), which makes the comparison
    // inconsistent; a merge sort stays within bounds with such an order, std::sort may not.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const std::string& x = cells[static_cast<size_t>(a)];
        const std::string& y = cells[static_cast<size_t>(b)];
        // Descending swaps the arguments instead of negating the result, so equal cells stay equal
        // in both directions and the stable sort keeps them in their current order.
        return ascending ? CompareCells(x, y) < 0 : CompareCells(y, x) < 0;
    });

    ViewState state = SaveViewState();
    std::vector<QTreeWidgetItem*> items(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row) items[static_cast<size_t>(row)] = topLevelItem(row);
    setUpdatesEnabled(false);
    // Taking from the last row down keeps each remaining index valid. The items are only detached,
    // then appended again in sorted order.
    for (int row = count - 1; row >= 0; --row) takeTopLevelItem(row);
    for (int index : order) addTopLevelItem(items[static_cast<size_t>(index)]);
    RestoreViewState(state);
    setUpdatesEnabled(true);
    // Emitted only when a new order was applied, and only after the view state has been restored.
    emit RowsSorted(column, ascending);
}

void CReportCtrl::keyPressEvent(QKeyEvent* event) {
    // Space would toggle the current row's selection; the slide list ignores it.
    if (event->key() == Qt::Key_Space) {
        // Accepting the event keeps it out of the tree's own handling and away from the parent.
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

}  // namespace velora
