// "Slide Settings": subtitle, exposition and transition seconds, the transition's type and the
// motion of the selected slides.
//
// With several rows selected, a box shows the value the rows share, or stays blank when they
// differ; OK writes only the boxes the user changed, so a field left alone keeps each row's own
// value.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace velora {

class CReportCtrl;

class CSlideSetDlg : public QDialog {
    Q_OBJECT
public:
    // The arrows' ranges, in seconds; a typed value is not held to them.
    static constexpr int kExpositionMin = 0, kExpositionMax = 3600;
    static constexpr int kDurationMin = 0, kDurationMax = 60;

    explicit CSlideSetDlg(QWidget* parent = nullptr);

    // The dialog values; shown when the dialog opens (call before exec), read back by OK.
    // A "mixed" field is shown blank: the selected rows hold different values.
    int exposition = 100;
    int duration = 25;
    QString subtitle;
    bool expositionMixed = false;
    bool durationMixed = false;
    bool subtitleMixed = false;
    QString transitionName = "Cycle";
    QString motion = "None";
    bool transitionNameMixed = false;
    bool motionMixed = false;

    // Which fields OK found changed from what the dialog showed; only these are applied.
    bool expositionChanged = false;
    bool durationChanged = false;
    bool subtitleChanged = false;
    bool transitionNameChanged = false;
    bool motionChanged = false;

    // The entries of the two lists; a row's value that is not among them is shown all the same.
    void SetTransitionChoices(const QStringList& names);

    // Takes the selected rows' values: a value all of them share, or "mixed" (none selected:
    // 0, 0 and "").
    void LoadFromList(const CReportCtrl& list);
    // Writes the changed fields into every selected row.
    void ApplyToList(CReportCtrl& list) const;

    QLineEdit* SubtitleEdit() const { return subtitleEdit_; }
    QLineEdit* ExpositionEdit() const { return expositionEdit_; }
    QLineEdit* DurationEdit() const { return durationEdit_; }
    QComboBox* TransitionBox() const { return transitionBox_; }
    QComboBox* MotionBox() const { return motionBox_; }
    QToolButton* ExpositionArrow(bool up) const { return up ? expositionUp_ : expositionDown_; }
    QToolButton* DurationArrow(bool up) const { return up ? durationUp_ : durationDown_; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tells the user that an edit does not hold an integer; tests replace the message box.
    virtual void ShowIntegerError(QLineEdit* edit);

private:
    void WriteValuesToEdits();
    void StepEdit(QLineEdit* edit, int delta, int minimum, int maximum);

    QLineEdit* subtitleEdit_;
    QLineEdit* expositionEdit_;
    QLineEdit* durationEdit_;
    QToolButton* expositionUp_;
    QToolButton* expositionDown_;
    QToolButton* durationUp_;
    QToolButton* durationDown_;
    QComboBox* transitionBox_;
    QComboBox* motionBox_;
    QStringList transitionChoices_, motionChoices_;
    // The texts the boxes showed when the dialog opened; a box still holding its text is
    // "unchanged".
    QString shownExposition_, shownDuration_, shownSubtitle_, shownTransition_, shownMotion_;
};

// The window's Settings command: nothing for an empty list; otherwise shows the dialog for the
// selected rows and, on OK, writes the changed fields into every selected row. Returns whether
// OK was pressed.
// `transitions` fills the transition list (the program's choices).
bool OpenSlideSettings(CReportCtrl& list, QWidget* parent, const QStringList& transitions = {});

// The decimal value of the text's leading digits (0 when there are none), saturating.
int LeadingDigitsValue(const QString& text);

}  // namespace velora
