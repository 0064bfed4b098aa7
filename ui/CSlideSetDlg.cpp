#include "ui/CSlideSetDlg.h"

#include "model/SlideMotion.h"
#include "model/TransitionChoices.h"
#include "ui/CReportCtrl.h"
#include "ui/SlideColumns.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <optional>

namespace velora {
namespace {

// The whole text as a count of seconds: digits only (blanks around them aside), and small
// enough for an int; nothing otherwise. "2.5" or "-3" are no such count.
std::optional<int> WholeSeconds(const QString& text) {
    const QString digits = text.trimmed();
    if (digits.isEmpty()) return std::nullopt;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const int value = digits.toInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// A key that would type something other than a digit; shortcuts (Ctrl+V and the like) and
// editing keys type nothing.
bool TypesANonDigit(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) return false;
    const QString text = key.text();
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!c.isPrint()) return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return true;
    return false;
}

// Shows `value` among `choices` (added when it is not one of them), or nothing for rows that
// differ; returns what the box then shows.
QString ShowChoice(QComboBox* box, const QStringList& choices, const QString& value, bool mixed) {
    box->clear();
    box->addItems(choices);
    if (!mixed && box->findText(value) < 0) box->addItem(value);
    box->setCurrentIndex(mixed ? -1 : box->findText(value));
    return box->currentText();
}

// A cell's name; an empty one is the default's.
QString NamedCell(const CReportCtrl& list, int row, int column, const char* fallback) {
    const QString text = list.GetCellText(row, column);
    return text.isEmpty() ? QString(fallback) : text;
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
    // Typing takes digits only (see eventFilter). A validator is not used: it would drop the
    // dot of a pasted "2.5" and keep "25"; the pasted text stays as it is and OK refuses it.
    expositionUp_ = MakeArrow(Qt::UpArrow, this);
    expositionDown_ = MakeArrow(Qt::DownArrow, this);
    durationUp_ = MakeArrow(Qt::UpArrow, this);
    durationDown_ = MakeArrow(Qt::DownArrow, this);
    transitionBox_ = new QComboBox(this);
    motionBox_ = new QComboBox(this);
    transitionChoices_ << kCycleTransition;
    for (const std::string& name : MotionNames()) motionChoices_ << QString::fromStdString(name);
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
    grid->addWidget(new QLabel("Transition:", this), 3, 0);
    grid->addWidget(transitionBox_, 3, 1);
    grid->addWidget(new QLabel("Motion:", this), 4, 0);
    grid->addWidget(motionBox_, 4, 1);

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
    expositionEdit_->setText(expositionMixed ? QString() : QString::number(exposition));
    durationEdit_->setText(durationMixed ? QString() : QString::number(duration));
    subtitleEdit_->setText(subtitleMixed ? QString() : subtitle);
    // As the boxes hold them: a line edit may store a text differently from how it was given
    // (a subtitle with a line break), and that alone is no change of the user's.
    shownExposition_ = expositionEdit_->text();
    shownDuration_ = durationEdit_->text();
    shownSubtitle_ = subtitleEdit_->text();
    shownTransition_ = ShowChoice(transitionBox_, transitionChoices_, transitionName, transitionNameMixed);
    shownMotion_ = ShowChoice(motionBox_, motionChoices_, motion, motionMixed);
}

void CSlideSetDlg::SetTransitionChoices(const QStringList& names) {
    transitionChoices_ = names.isEmpty() ? QStringList{kCycleTransition} : names;
    WriteValuesToEdits();
}

void CSlideSetDlg::showEvent(QShowEvent* event) {
    WriteValuesToEdits();
    QDialog::showEvent(event);
}

// The arrows are bounded by their range; a typed value outside it is left alone until an
// arrow is used, which brings it back into the range.
void CSlideSetDlg::StepEdit(QLineEdit* edit, int delta, int minimum, int maximum) {
    // A blank box (rows that differ) or a pasted non-number starts from the range's bottom.
    const int value = WholeSeconds(edit->text()).value_or(minimum);
    long long stepped = static_cast<long long>(value) + delta;
    edit->setText(QString::number(std::clamp<long long>(stepped, minimum, maximum)));
}

bool CSlideSetDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == expositionEdit_ || watched == durationEdit_)) {
        const auto& keyEvent = *static_cast<QKeyEvent*>(event);
        const int key = keyEvent.key();
        if (TypesANonDigit(keyEvent)) return true;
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
    // A box the user left as it was shown is not read: a blank one stands for rows that differ.
    const bool expositionTouched = expositionEdit_->text() != shownExposition_;
    const bool durationTouched = durationEdit_->text() != shownDuration_;
    std::optional<int> newExposition = WholeSeconds(expositionEdit_->text());
    if (expositionTouched && !newExposition) {
        ShowIntegerError(expositionEdit_);
        return;
    }
    std::optional<int> newDuration = WholeSeconds(durationEdit_->text());
    if (durationTouched && !newDuration) {
        ShowIntegerError(durationEdit_);
        return;
    }
    expositionChanged = expositionTouched;
    durationChanged = durationTouched;
    // Typing into a subtitle box and deleting it all again clears the rows' subtitles.
    subtitleChanged = subtitleEdit_->text() != shownSubtitle_ || subtitleEdit_->isModified();
    if (expositionChanged) exposition = *newExposition;
    if (durationChanged) duration = *newDuration;
    if (subtitleChanged) subtitle = subtitleEdit_->text();
    // A list left blank (rows that differ) or as it was shown changes nothing.
    transitionNameChanged = transitionBox_->currentIndex() >= 0 && transitionBox_->currentText() != shownTransition_;
    motionChanged = motionBox_->currentIndex() >= 0 && motionBox_->currentText() != shownMotion_;
    if (transitionNameChanged) transitionName = transitionBox_->currentText();
    if (motionChanged) motion = motionBox_->currentText();
    QDialog::accept();
}

void CSlideSetDlg::LoadFromList(const CReportCtrl& list) {
    exposition = duration = 0;
    subtitle.clear();
    expositionMixed = durationMixed = subtitleMixed = transitionNameMixed = motionMixed = false;
    transitionName = kCycleTransition;
    motion = kNoMotion;
    bool first = true;
    for (int row = list.FindNextRow(Selected, -1); row >= 0; row = list.FindNextRow(Selected, row)) {
        const int rowExposition = LeadingDigitsValue(list.GetCellText(row, kExpositionColumn));
        const int rowDuration = LeadingDigitsValue(list.GetCellText(row, kDurationColumn));
        const QString rowSubtitle = list.GetCellText(row, kSubtitleColumn);
        const QString rowTransition = NamedCell(list, row, kTransitionNameColumn, kCycleTransition);
        const QString rowMotion = NamedCell(list, row, kMotionColumn, kNoMotion);
        if (first) {
            exposition = rowExposition;
            duration = rowDuration;
            subtitle = rowSubtitle;
            transitionName = rowTransition;
            motion = rowMotion;
            first = false;
            continue;
        }
        expositionMixed = expositionMixed || rowExposition != exposition;
        durationMixed = durationMixed || rowDuration != duration;
        subtitleMixed = subtitleMixed || rowSubtitle != subtitle;
        transitionNameMixed = transitionNameMixed || rowTransition != transitionName;
        motionMixed = motionMixed || rowMotion != motion;
    }
    WriteValuesToEdits();
}

void CSlideSetDlg::ApplyToList(CReportCtrl& list) const {
    for (int row = 0; row < list.GetRowCount(All); ++row) {
        if (!(list.GetRowStates(row) & Selected)) continue;
        if (expositionChanged) list.SetCellNumber(row, kExpositionColumn, exposition);
        if (durationChanged) list.SetCellNumber(row, kDurationColumn, duration);
        if (subtitleChanged) list.SetCellText(row, kSubtitleColumn, subtitle);
        if (transitionNameChanged) list.SetCellText(row, kTransitionNameColumn, transitionName);
        if (motionChanged) list.SetCellText(row, kMotionColumn, motion);
    }
}

bool OpenSlideSettings(CReportCtrl& list, QWidget* parent, const QStringList& transitions) {
    if (list.GetRowCount(All) == 0) return false;
    CSlideSetDlg dialog(parent);
    dialog.SetTransitionChoices(transitions);
    dialog.LoadFromList(list);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.ApplyToList(list);
    return true;
}

}  // namespace velora
