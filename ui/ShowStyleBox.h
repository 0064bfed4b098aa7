// The window's group for how the music plays and the subtitles look: fade lists, looping,
// the music's ending, and the subtitles' font, size, colour, outline and position.
#pragma once

#include <QGroupBox>

#include "model/MakeJob.h"
#include "settings/Options.h"

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QPushButton;
class QSpinBox;

namespace velora {

class ShowStyleBox : public QGroupBox {
    Q_OBJECT
public:
    explicit ShowStyleBox(QWidget* parent = nullptr);

    void Restore(const ShowStyleOptions& saved);
    ShowStyleOptions Choices() const;
    MusicPlay Music() const;
    SubtitleLook Subtitles() const;

    QComboBox* fadeIn = nullptr;
    QComboBox* fadeOut = nullptr;
    QComboBox* ending = nullptr;
    QCheckBox* loop = nullptr;
    QFontComboBox* font = nullptr;
    QSpinBox* size = nullptr;
    QPushButton* colour = nullptr;
    QSpinBox* outline = nullptr;
    QComboBox* position = nullptr;

private:
    void ShowColour();
    int32_t colour_ = 0xFFFFFF;
};

}  // namespace velora
