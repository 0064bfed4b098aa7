#include "ui/CSlideSetDlg.h"

#include "ui/CReportCtrl.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <optional>

namespace velora {
namespace {

constexpr int kSubtitleColumn = 3, kExpositionColumn = 1, kDurationColumn = 2;

// The whole text as a signed integer, or nothing (also for values that do not fit an int).
std::optional<int> WholeInteger(const QString& text) {
    bool ok = false;
    int value = text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

QToolButton* MakeArrow(Qt::ArrowType direction, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(direction);
    button->setAutoRepeat(true);
    return button;
}

}  // namespace

int LeadingDigitsValue(const QString& text) {
    long long value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) break;
        value = std::min<long long>(value * 10 + (c.unicode() - '0'), INT_MAX);
    }
    return static_cast<int>(value);
}

CSlideSetDlg::CSlideSetDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Slide Settings");
    subtitleEdit_ = new QLineEdit(this);
    // Room for a whole subtitle line: a short box hides most of what the user typed.
    subtitleEdit_->setMinimumWidth(subtitleEdit_->fontMetrics().averageCharWidth() * 48);
    subtitleEdit_->setMaxLength(255);
    expositionEdit_ = new QLineEdit(this);
    durationEdit_ = new QLineEdit(this);
    // Digits only, like a number edit; how large a typed value is stays the user's business.
    auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
    expositionEdit_->setValidator(digits);
    durationEdit_->setValidator(digits);
    expositionUp_ = MakeArrow(Qt::UpArrow, this);
    expositionDown_ = MakeArrow(Qt::DownArrow, this);
    durationUp_ = MakeArrow(Qt::UpArrow, this);
    durationDown_ = MakeArrow(Qt::DownArrow, this);
    expositionEdit_->installEventFilter(this);
    durationEdit_->installEventFilter(this);

    connect(expositionUp_, &QToolButton::clicked, this,
            [this] { StepEdit(expositionEdit_, 1, kExpositionMin, kExpositionMax); });
    connect(expositionDown_, &QToolButton::clicked, this,
            [this] { StepEdit(expositionEdit_, -1, kExpositionMin, kExpositionMax); });
    connect(durationUp_, &QToolButton::clicked, this,
            [this] { StepEdit(durationEdit_, 1, kDurationMin, kDurationMax); });
    connect(durationDown_, &QToolButton::clicked, this,
            [this] { StepEdit(durationEdit_, -1, kDurationMin, kDurationMax); });

    auto* grid = new QGridLayout;
    auto addRow = [&](int row, const char* label, QLineEdit* edit, QToolButton* up,
                      QToolButton* down) {
        grid->addWidget(new QLabel(label, this), row, 0);
        auto* field = new QHBoxLayout;
        field->setSpacing(0);
        field->addWidget(edit);
        if (up) {
            auto* arrows = new QVBoxLayout;
            arrows->setSpacing(0);
            arrows->addWidget(up);
            arrows->addWidget(down);
            field->addLayout(arrows);
        }
        grid->addLayout(field, row, 1);
    };
    addRow(0, "Subtitle", subtitleEdit_, nullptr, nullptr);
    addRow(1, "Exposition:", expositionEdit_, expositionUp_, expositionDown_);
    addRow(2, "Duration:", durationEdit_, durationUp_, durationDown_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText("Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &CSlideSetDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSlideSetDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    WriteValuesToEdits();
}

void CSlideSetDlg::WriteValuesToEdits() {
    expositionEdit_->setText(QString::number(exposition));
    durationEdit_->setText(QString::number(duration));
    subtitleEdit_->setText(subtitle);
}

void CSlideSetDlg::showEvent(QShowEvent* event) {
    WriteValuesToEdits();
    QDialog::showEvent(event);
}

// The arrows are bounded by their range; a typed value outside it is left alone until an
// arrow is used, which brings it back into the range.
void CSlideSetDlg::StepEdit(QLineEdit* edit, int delta, int minimum, int maximum) {
    int value = WholeInteger(edit->text()).value_or(minimum);
    long long stepped = static_cast<long long>(value) + delta;
    edit->setText(QString::number(std::clamp<long long>(stepped, minimum, maximum)));
}

bool CSlideSetDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == expositionEdit_ || watched == durationEdit_)) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            int delta = key == Qt::Key_Up ? 1 : -1;
            if (watched == expositionEdit_)
                StepEdit(expositionEdit_, delta, kExpositionMin, kExpositionMax);
            else
                StepEdit(durationEdit_, delta, kDurationMin, kDurationMax);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CSlideSetDlg::ShowIntegerError(QLineEdit* edit) {
    QMessageBox::warning(this, windowTitle(), "Please enter an integer.");
    edit->setFocus();
    edit->selectAll();
}

void CSlideSetDlg::accept() {
    std::optional<int> newExposition = WholeInteger(expositionEdit_->text());
    if (!newExposition) {
        ShowIntegerError(expositionEdit_);
        return;
    }
    std::optional<int> newDuration = WholeInteger(durationEdit_->text());
    if (!newDuration) {
        ShowIntegerError(durationEdit_);
        return;
    }
    exposition = *newExposition;
    duration = *newDuration;
    subtitle = subtitleEdit_->text();
    QDialog::accept();
}

void CSlideSetDlg::LoadFromList(const CReportCtrl& list) {
    int row = list.FindNextRow(Selected, -1);
    exposition = LeadingDigitsValue(list.GetCellText(row, kExpositionColumn));
    duration = LeadingDigitsValue(list.GetCellText(row, kDurationColumn));
    subtitle = list.GetCellText(row, kSubtitleColumn);
    WriteValuesToEdits();
}

void CSlideSetDlg::ApplyToList(CReportCtrl& list) const {
    for (int row = 0; row < list.GetRowCount(All); ++row) {
        if (!(list.GetRowStates(row) & Selected)) continue;
        list.SetCellNumber(row, kExpositionColumn, exposition);
        list.SetCellNumber(row, kDurationColumn, duration);
        list.SetCellText(row, kSubtitleColumn, subtitle);
    }
}

bool OpenSlideSettings(CReportCtrl& list, QWidget* parent) {
    if (list.GetRowCount(All) == 0) return false;
    CSlideSetDlg dialog(parent);
    dialog.LoadFromList(list);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.ApplyToList(list);
    return true;
}

}  // namespace velora
