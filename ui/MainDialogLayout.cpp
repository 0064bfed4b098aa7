/*
 * Builds the main window's widgets as children of the dialog and arranges them in nested box and
 * grid layouts. Each control gets its decimal identifier as its object name through ControlName.
 * The pointers come back in a MainDialogControls, with the option lists stored by OptionList
 * index. Small helpers make the buttons, the read-only path boxes, the option lists with their
 * caption grids, and the two pop-up menus built from constant tables. MenuCommand later finds a
 * menu entry again by the command identifier kept in its action data.
 */
#include "ui/MainDialogLayout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include <iterator>

#include "ui/CReportCtrl.h"
#include "ui/CTextProgressCtrl.h"
#include "ui/ShowStyleBox.h"

namespace velora {
namespace {

// Minimum width of an ordinary button; PathRow replaces it with a fixed 32 pixels for the narrow
// browse and clear buttons.
constexpr int kButtonWidth = 88;
constexpr int kListHeight = 260;
constexpr int kOptionListChars = 8;    // room for "1920 X 1080" in the average width of a character
constexpr int kFamilyListChars = 20;   // the row gives it the rest of the width

// One pop-up menu entry: the caption, where '&' marks the mnemonic character, and the command
// identifier, which becomes both the action's object name and its data.
struct MenuEntry {
    const char* text;
    int id;
};

// Menu 133: the slide list's context menu.
constexpr MenuEntry kListMenuEntries[] = {
    {"&Add", kCmdAdd},   {"&Remove", kCmdRemove}, {"&Settings", kCmdSettings},
    {"&Up", kCmdUp},     {"&Down", kCmdDown},     {"&Clear", kCmdClear},
};

// Menu 141: the help menu.
constexpr MenuEntry kHelpMenuEntries[] = {
    {"&Production", kCmdProduction}, {"&Manual", kCmdManual}, {"&FAQ", kCmdFaq}, {"&Help", kCmdHelpFile},
};

// Where a system menu would carry it: this desktop has none the program can extend, so the
// About entry closes the help menu instead.
constexpr MenuEntry kAboutEntry = {"&About Velora...", kCmdAbout};

// An option list with its caption, in the order the group shows them (two per row).
struct ListPlace {
    OptionList list;
    const char* caption;
};
// Five lists fill slots 0 to 4 and so rows 0, 0, 1, 1 and 2; Aspect stands alone in row 2, in the
// left caption and list columns.
constexpr ListPlace kVideoLists[] = {
    {OptionList::VideoCodec, "Codec:"},       {OptionList::FrameRate, " Frame Rate:"},
    {OptionList::VideoBitrate, " Bitrate:"},  {OptionList::FrameSize, " Width/Height:"},
    {OptionList::Aspect, " Aspect:"},
};
// Four lists fill rows 0 and 1 exactly, leaving row 2 free for the volume label and slider that
// BuildMainDialog adds.
constexpr ListPlace kAudioLists[] = {
    {OptionList::AudioCodec, "Codec:"},       {OptionList::Channels, "Channels:"},
    {OptionList::AudioBitrate, " Bitrate:"},  {OptionList::SampleRate, "Sample Rate:"},
};

// Parented to the dialog, so the dialog owns and deletes it; the caller only keeps the pointer.
QPushButton* MakeButton(QDialog& dialog, int id, const char* caption) {
    auto* button = new QPushButton(caption, &dialog);
    button->setObjectName(ControlName(id));
    button->setMinimumWidth(kButtonWidth);
    return button;
}

// The box takes the dialog's identifier as its object name, like every other control.
QLineEdit* MakePathBox(QDialog& dialog, int id) {
    auto* box = new QLineEdit(&dialog);
    box->setObjectName(ControlName(id));
    // Set only through its browse button.
    box->setEnabled(false);
    return box;
}

// Walks the half-open range [begin, end); the menu itself is named by its own identifier, and each
// action stores its command identifier as data for MenuCommand.
QMenu* MakeMenu(QDialog& dialog, int id, const MenuEntry* begin, const MenuEntry* end) {
    auto* menu = new QMenu(&dialog);
    menu->setObjectName(ControlName(id));
    for (const MenuEntry* entry = begin; entry != end; ++entry) {
        QAction* action = menu->addAction(entry->text);
        action->setObjectName(ControlName(entry->id));
        action->setData(entry->id);
    }
    return menu;
}

// Each list is named by the control identifier that ControlId gives for its OptionList.
QComboBox* MakeList(QDialog& dialog, OptionList list) {
    auto* combo = new QComboBox(&dialog);
    combo->setObjectName(ControlName(ControlId(list)));
    combo->setEditable(false);
    // Sized for the longest text any family puts in the list, so the window keeps its size
    // when a family change refills the codec lists.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The Family list asks for 20 characters and every other list for 8.
    combo->setMinimumContentsLength(list == OptionList::Family ? kFamilyListChars : kOptionListChars);
    // Lists widen with the spare width of their grid column but keep their natural height.
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return combo;
}

// Captions sit to the left of their lists; the leading blanks of some captions are part of the
// text, so the caption column is right-aligned and they read evenly.
void PlaceLists(QDialog& dialog, QGridLayout& grid, const ListPlace* begin, const ListPlace* end,
                MainDialogControls& controls) {
    // Slot s goes to row s / 2 and caption column (s % 2) * 2; for example slot 3 gives row 1,
    // caption in column 2 and list in column 3.
    int slot = 0;
    for (const ListPlace* place = begin; place != end; ++place, ++slot) {
        QComboBox* combo = MakeList(dialog, place->list);
        // Storing by enum index is what lets MainDialogControls::List find the combo again.
        controls.lists[static_cast<int>(place->list)] = combo;
        auto* caption = new QLabel(place->caption, &dialog);
        caption->setBuddy(combo);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const int row = slot / 2, column = (slot % 2) * 2;
        grid.addWidget(caption, row, column);
        grid.addWidget(combo, row, column + 1);
    }
    // Columns 1 and 3 hold the lists, so they share any extra width equally while the caption
    // columns stay at their natural width.
    grid.setColumnStretch(1, 1);
    grid.setColumnStretch(3, 1);
}

// The 110-pixel label minimum matches the Output Format label, so the boxes of these rows start at
// the same offset; the box stretches and the buttons keep their width.
QHBoxLayout* PathRow(QDialog& dialog, const char* caption, QLineEdit* box, QPushButton* browse,
                     QPushButton* clear = nullptr) {
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(caption, &dialog);
    label->setMinimumWidth(110);
    row->addWidget(label);
    row->addWidget(box, 1);
    // A missing clear button is skipped, so rows without one get only the browse button.
    for (QPushButton* button : {browse, clear}) {
        if (!button) continue;
        button->setMinimumWidth(0);
        button->setFixedWidth(32);
        row->addWidget(button);
    }
    return row;
}

}  // namespace

// Linear search returning the first match, or null when no action carries id. Separators are
// passed over because their empty data converts to 0 and would otherwise match an identifier of 0.
QAction* MenuCommand(const QMenu& menu, int id) {
    for (QAction* action : menu.actions())
        if (action->data().toInt() == id && !action->isSeparator()) return action;
    return nullptr;
}

// Creates every control first, then composes the rows into the page layout, then builds the menus.
// Buttons are turned off as automatic defaults only at the very end, so that step reaches all of
// them.
MainDialogControls BuildMainDialog(QDialog& dialog) {
    MainDialogControls c;
    // The dialog carries its own identifier as its object name, in the same decimal form as its
    // controls.
    dialog.setObjectName("102");

    c.slideList = new CReportCtrl(&dialog);
    c.slideList->setObjectName(ControlName(kIdSlideList));
    c.slideList->setMinimumSize(560, kListHeight);
    // Long paths keep their file names in view; the subtitle column takes the spare width.
    c.slideList->setTextElideMode(Qt::ElideMiddle);
    c.slideList->header()->setStretchLastSection(true);
    c.add = MakeButton(dialog, kIdAdd, "Add");
    c.remove = MakeButton(dialog, kIdRemove, "Remove");
    c.up = MakeButton(dialog, kIdUp, "Up");
    c.down = MakeButton(dialog, kIdDown, "Down");
    c.clear = MakeButton(dialog, kIdClear, "Clear");
    c.settings = MakeButton(dialog, kIdSettings, "Settings");
    auto* listButtons = new QVBoxLayout;
    // Top to bottom: Add, Remove, Up, Down, Clear, a 12-pixel gap, then Settings; the trailing
    // stretch keeps the column packed at the top.
    for (QPushButton* button : {c.add, c.remove, c.up, c.down, c.clear}) listButtons->addWidget(button);
    listButtons->addSpacing(12);
    listButtons->addWidget(c.settings);
    listButtons->addStretch(1);
    auto* listRow = new QHBoxLayout;
    // The list takes all the spare width of the row; the button column keeps its natural width.
    listRow->addWidget(c.slideList, 1);
    listRow->addLayout(listButtons);

    c.musicPath = MakePathBox(dialog, kIdMusicPath);
    c.musicBrowse = MakeButton(dialog, kIdMusicBrowse, "...");
    // The music, once chosen, can be taken out again.
    c.musicClear = MakeButton(dialog, kIdMusicClear, "");
    c.musicClear->setIcon(dialog.style()->standardIcon(QStyle::SP_LineEditClearButton));
    c.musicClear->setToolTip("No background music");
    c.musicClear->setAccessibleName("Clear background music");
    c.outputFolder = MakePathBox(dialog, kIdOutputFolder);
    c.outputBrowse = MakeButton(dialog, kIdOutputBrowse, "...");

    auto* formatRow = new QHBoxLayout;
    auto* formatLabel = new QLabel("Output Format", &dialog);
    formatLabel->setMinimumWidth(110);
    // The Family list is created outside PlaceLists and must be stored in lists before List() is
    // called on the next line.
    c.lists[static_cast<int>(OptionList::Family)] = MakeList(dialog, OptionList::Family);
    formatLabel->setBuddy(c.List(OptionList::Family));
    formatRow->addWidget(formatLabel);
    formatRow->addWidget(c.List(OptionList::Family), 1);

    c.videoGroup = new QGroupBox("Video Format", &dialog);
    c.videoGroup->setObjectName("VideoFormatGroup");
    auto* videoGrid = new QGridLayout(c.videoGroup);
    PlaceLists(dialog, *videoGrid, std::begin(kVideoLists), std::end(kVideoLists), c);

    c.audioGroup = new QGroupBox("Audio Format", &dialog);
    c.audioGroup->setObjectName("AudioFormatGroup");
    auto* audioGrid = new QGridLayout(c.audioGroup);
    PlaceLists(dialog, *audioGrid, std::begin(kAudioLists), std::end(kAudioLists), c);
    c.volumeLabel = new QLabel("Vol:100%", &dialog);
    c.volumeLabel->setObjectName(ControlName(kIdVolumeLabel));
    c.volumeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The minimum width is measured on the wide text "Vol:300%" plus 4 pixels, so the label keeps
    // its width as its percentage text changes.
    c.volumeLabel->setMinimumWidth(c.volumeLabel->fontMetrics().horizontalAdvance("Vol:300%") + 4);
    c.volume = new QSlider(Qt::Horizontal, &dialog);
    c.volume->setObjectName(ControlName(kIdVolume));
    // Page Up and Page Down move the slider by 32, and a tick is drawn every kVolumeUnity.
    c.volume->setRange(0, kVolumeMaximum);
    c.volume->setPageStep(32);
    c.volume->setTickPosition(QSlider::TicksBelow);
    c.volume->setTickInterval(kVolumeUnity);
    audioGrid->addWidget(c.volumeLabel, 2, 0);
    // The slider spans one row and three columns (1 to 3), under the lists and right of the label.
    audioGrid->addWidget(c.volume, 2, 1, 1, 3);

    auto* groups = new QHBoxLayout;
    // Equal stretch factors give the two groups equal widths.
    groups->addWidget(c.videoGroup, 1);
    groups->addWidget(c.audioGroup, 1);

    c.progress = new CTextProgressCtrl(&dialog);
    c.progress->setObjectName(ControlName(kIdProgress));
    c.progress->setFixedHeight(22);

    c.openOutputFolder = new QCheckBox("Open Output Directory after finished", &dialog);
    c.openOutputFolder->setObjectName(ControlName(kIdOpenOutputFolder));
    c.shutdown = new QCheckBox("Shutdown PC after finished", &dialog);
    c.shutdown->setObjectName(ControlName(kIdShutdown));
    auto* checks = new QHBoxLayout;
    checks->addWidget(c.openOutputFolder);
    checks->addSpacing(24);
    checks->addWidget(c.shutdown);
    checks->addStretch(1);

    c.preview = MakeButton(dialog, kIdPreview, "Preview");
    c.make = MakeButton(dialog, kIdMake, "Make");
    c.help = MakeButton(dialog, kIdHelp, "Help");
    c.about = MakeButton(dialog, kIdAbout, "About");
    c.exit = MakeButton(dialog, kIdExit, "Exit");
    auto* commands = new QHBoxLayout;
    commands->addWidget(c.preview);
    commands->addWidget(c.make);
    commands->addStretch(1);
    commands->addWidget(c.help);
    commands->addWidget(c.about);
    commands->addWidget(c.exit);

    // A show can be kept as a project file and opened again later.
    c.openProject = MakeButton(dialog, kIdOpenProject, "Open Project...");
    c.saveProject = MakeButton(dialog, kIdSaveProject, "Save Project");
    c.saveProjectAs = MakeButton(dialog, kIdSaveProjectAs, "Save Project As...");
    c.openProject->setToolTip("Open a saved slideshow project (Ctrl+O)");
    c.saveProject->setToolTip("Save the slides, the music and the output choices (Ctrl+S)");
    c.saveProjectAs->setToolTip("Save the project under another name (Ctrl+Shift+S)");
    auto* projectRow = new QHBoxLayout;
    for (QPushButton* button : {c.openProject, c.saveProject, c.saveProjectAs}) projectRow->addWidget(button);
    projectRow->addStretch(1);

    // Constructing the layout with the dialog installs it as the dialog's layout. Only the slide
    // list row has a stretch, so it takes every extra pixel of height.
    auto* page = new QVBoxLayout(&dialog);
    page->setContentsMargins(12, 12, 12, 12);
    page->setSpacing(8);
    page->addLayout(projectRow);
    page->addLayout(listRow, 1);
    page->addLayout(PathRow(dialog, "Background Music", c.musicPath, c.musicBrowse, c.musicClear));
    page->addLayout(PathRow(dialog, "Output Directory", c.outputFolder, c.outputBrowse));
    page->addLayout(formatRow);
    page->addLayout(groups);
    c.showStyle = new ShowStyleBox(&dialog);
    page->addWidget(c.showStyle);
    page->addWidget(c.progress);
    page->addLayout(checks);
    page->addSpacing(4);
    page->addLayout(commands);

    // The menus are pop-ups and belong to no layout; 133 and 141 become their object names.
    c.listMenu = MakeMenu(dialog, 133, std::begin(kListMenuEntries), std::end(kListMenuEntries));
    c.helpMenu = MakeMenu(dialog, 141, std::begin(kHelpMenuEntries), std::end(kHelpMenuEntries));
    // The separator keeps About apart from the table entries; MenuCommand never returns it.
    c.helpMenu->addSeparator();
    QAction* about = c.helpMenu->addAction(kAboutEntry.text);
    about->setObjectName(ControlName(kAboutEntry.id));
    about->setData(kAboutEntry.id);

    // Enter is handled by the window itself (see CVeloraDlg::keyPressEvent), never by a button
    // that merely had the focus once.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) button->setAutoDefault(false);
    return c;
}

}  // namespace velora
