// A progress bar that paints itself: the done part in the bar colour, the rest in the
// background colour, and its text (or the percentage) centred across both in inverted colours.
// The classic progress-bar requests are methods with the same meanings and results. Like every
// widget it is used from the GUI thread only; workers post their updates to it.
#pragma once

#include "ui/ProgressBarModel.h"

#include <QWidget>

namespace velora {

class CTextProgressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CTextProgressCtrl(QWidget* parent = nullptr);

    // Vertical bars fill from the bottom and show no text.
    void SetVertical(bool vertical);

    int SetRange(int minimum, int maximum);          // PBM_SETRANGE; returns 0
    int SetRange32(int minimum, int maximum);        // PBM_SETRANGE32; returns 0
    int GetRange(bool whichLow, ProgressRange* range = nullptr) const;   // PBM_GETRANGE
    int SetPos(int position);                        // previous position
    int DeltaPos(int delta);                         // previous position
    int SetStep(int step);                           // previous step
    int StepIt();                                    // previous position
    int GetPos() const { return model_.GetPos(); }
    ColorRef SetBarColor(ColorRef color);            // previous colour
    ColorRef SetBkColor(ColorRef color);
    ColorRef SetTextColor(ColorRef color);           // WM_USER + 100
    int SetShowText(bool show);                      // WM_USER + 101; returns 0
    void SetWindowText(const QString& text);         // WM_SETTEXT
    QString GetWindowText() const;
    int GetWindowText(char* buffer, int bufferSize) const;   // WM_GETTEXT

    const ProgressBarModel& Model() const { return model_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor Resolve(ColorRef color, QPalette::ColorRole systemRole) const;

    ProgressBarModel model_;
    bool vertical_ = false;
};

// 0x00BBGGRR → QColor and back.
QColor ToQColor(ColorRef color);
ColorRef ToColorRef(const QColor& color);

}  // namespace velora
