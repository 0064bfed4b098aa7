/*
 * Builds the group's controls, lays them out as label-and-control pairs, and converts between them
 * and ShowStyleOptions. Restore fills the controls from saved options through MusicPlayFromOptions
 * and SubtitleLookFromOptions. Choices reads them back through Music and Subtitles and writes both
 * into a fresh options value. The colour lives in colour_ rather than in a widget; the button only
 * displays it.
 */
#include "ui/ShowStyleBox.h"

#include <algorithm>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "model/MusicChoices.h"
#include "model/SubtitleLook.h"

namespace velora {

ShowStyleBox::ShowStyleBox(QWidget* parent) : QGroupBox("Music and Subtitles", parent) {
    setObjectName("ShowStyleGroup");
    fadeIn = new QComboBox(this);
    fadeOut = new QComboBox(this);
    // Both fade lists get the same texts in the same order, so the same index means the same
    // choice in either list.
    for (const std::string& text : FadeChoiceTexts()) {
        fadeIn->addItem(QString::fromStdString(text));
        fadeOut->addItem(QString::fromStdString(text));
    }
    ending = new QComboBox(this);
    for (const char* text : kMusicEndingTexts) ending->addItem(text);
    loop = new QCheckBox("Loop music shorter than the show", this);
    font = new QFontComboBox(this);
    size = new QSpinBox(this);
    size->setRange(kLeastSubtitleSize, kMostSubtitleSize);
    colour = new QPushButton(this);
    outline = new QSpinBox(this);
    outline->setRange(0, kMostSubtitleOutline);
    position = new QComboBox(this);
    for (const char* text : kSubtitlePositionTexts) position->addItem(text);
    fadeIn->setObjectName("MusicFadeIn");
    fadeOut->setObjectName("MusicFadeOut");
    ending->setObjectName("MusicEnd");
    loop->setObjectName("MusicLoop");
    font->setObjectName("SubFont");
    size->setObjectName("SubSize");
    colour->setObjectName("SubColour");
    outline->setObjectName("SubOutline");
    position->setObjectName("SubPosition");

    auto* grid = new QGridLayout(this);
    // Each grid row holds up to two label/control pairs, with the label in column c and its
    // control in c + 1, so labels sit in columns 0 and 2. setBuddy ties each label to its control.
    const struct {
        const char* label;
        QWidget* control;
        int row, column;
    } cells[] = {{"Fade in", fadeIn, 0, 0},   {"Fade out", fadeOut, 0, 2},  {"Music ends", ending, 1, 0},
                 {"Subtitle font", font, 2, 0}, {"Size", size, 2, 2},       {"Colour", colour, 3, 0},
                 {"Outline", outline, 3, 2},  {"Position", position, 4, 0}};
    for (const auto& cell : cells) {
        auto* label = new QLabel(cell.label, this);
        label->setBuddy(cell.control);
        grid->addWidget(label, cell.row, cell.column);
        grid->addWidget(cell.control, cell.row, cell.column + 1);
    }
    // The loop check box has no label and spans columns 2 and 3 of row 1, beside the music ending.
    grid->addWidget(loop, 1, 2, 1, 2);

    // The earlier ending never fades out: the fade-out list has nothing to say then.
    connect(ending, &QComboBox::currentIndexChanged, this, [this](int index) { fadeOut->setEnabled(index != 1); });
    connect(colour, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(QColor::fromRgb(QRgb(colour_)), this, "Subtitle Colour");
        // A cancelled dialog returns an invalid colour, which leaves the current choice unchanged.
        if (!chosen.isValid()) return;
        // The alpha byte is masked off so colour_ stays a 24-bit RGB value; for example, opaque
        // red 0xFFFF0000 becomes 0xFF0000.
        colour_ = int32_t(chosen.rgb() & 0xFFFFFF);
        ShowColour();
    });
    // A new box goes through the same Restore path as saved options, so its controls start in a
    // consistent state.
    ShowStyleOptions defaults{0, 3, 0, 0, kDefaultSubtitleSize, kDefaultSubtitleColour, kDefaultSubtitleOutline, 0, {}};
    Restore(defaults);
}

void ShowStyleBox::ShowColour() {
    // The button shows the colour as its upper-case #RRGGBB name over a background of that colour.
    colour->setText(QColor::fromRgb(QRgb(colour_)).name().toUpper());
    colour->setStyleSheet(QString("background-color: %1").arg(QColor::fromRgb(QRgb(colour_)).name()));
}

void ShowStyleBox::Restore(const ShowStyleOptions& saved) {
    const MusicPlay music = MusicPlayFromOptions(saved);
    fadeIn->setCurrentIndex(NearestFadeChoice(music.fadeInTenths));
    fadeOut->setCurrentIndex(NearestFadeChoice(music.fadeOutTenths));
    // Index 1 is the ending that disables fade-out. The fade-out list is also set explicitly here,
    // because currentIndexChanged is emitted only when the index actually changes.
    ending->setCurrentIndex(music.runsOn ? 1 : 0);
    fadeOut->setEnabled(!music.runsOn);
    loop->setChecked(music.loop == 1);
    const SubtitleLook look = SubtitleLookFromOptions(saved);
    font->setCurrentFont(QFont(QString::fromUtf8(look.font)));
    size->setValue(look.size);
    colour_ = look.colour;
    ShowColour();
    outline->setValue(look.outline);
    position->setCurrentIndex(look.position);
}

MusicPlay ShowStyleBox::Music() const {
    MusicPlay play = kDefaultMusicPlay;
    // max(0, …) guards against the -1 that a QComboBox reports when it has no current item.
    play.fadeInTenths = kFadeChoiceTenths[std::max(0, fadeIn->currentIndex())];
    play.fadeOutTenths = kFadeChoiceTenths[std::max(0, fadeOut->currentIndex())];
    play.loop = loop->isChecked() ? 1 : 0;
    play.runsOn = ending->currentIndex() == 1 ? 1 : 0;
    return play;
}

SubtitleLook ShowStyleBox::Subtitles() const {
    // Value-initialised, so every field, including the font buffer, starts zeroed before it is
    // filled.
    SubtitleLook look{};
    // The family as the user picked it; fontconfig matches it again when the subtitles are drawn.
    CopyField(look.font, font->currentFont().family().toUtf8().constData());
    look.size = size->value();
    look.colour = colour_;
    look.outline = outline->value();
    look.position = std::max(0, position->currentIndex());
    // The controls' raw values pass through EffectiveSubtitleLook before they are returned.
    return EffectiveSubtitleLook(look);
}

ShowStyleOptions ShowStyleBox::Choices() const {
    // Starts from value-initialised options, which Music and Subtitles then write their parts
    // into.
    ShowStyleOptions options{};
    MusicPlayToOptions(Music(), options);
    SubtitleLookToOptions(Subtitles(), options);
    return options;
}

}  // namespace velora
