// "Slide Settings": subtitle, exposition and transition seconds of the selected slides.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QToolButton;

namespace velora {

class CReportCtrl;

class CSlideSetDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kExpositionMin = 50, kExpositionMax = 300;
    static constexpr int kDurationMin = 25, kDurationMax = 200;

    explicit CSlideSetDlg(QWidget* parent = nullptr);

    // The dialog values; shown when the dialog opens (call before exec), read back by OK.
    int exposition = 100;
    int duration = 25;
    QString subtitle;

    // Takes the values of the first selected row (none selected: 0, 0 and "").
    void LoadFromList(const CReportCtrl& list);
    // Writes the three values into every selected row.
    void ApplyToList(CReportCtrl& list) const;

    QLineEdit* SubtitleEdit() const { return subtitleEdit_; }
    QLineEdit* ExpositionEdit() const { return expositionEdit_; }
    QLineEdit* DurationEdit() const { return durationEdit_; }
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
};

// The window's Settings command: nothing for an empty list; otherwise shows the dialog for the
// first selected row and, on OK, writes its values into every selected row. Returns whether OK
// was pressed.
bool OpenSlideSettings(CReportCtrl& list, QWidget* parent);

// The decimal value of the text's leading digits (0 when there are none), saturating.
int LeadingDigitsValue(const QString& text);

}  // namespace velora
