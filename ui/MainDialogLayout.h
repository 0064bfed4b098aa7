// The main window's controls and how they are laid out: the project buttons, the slide list
// with its buttons, the
// music and output folder rows, the "Video Format" and "Audio Format" groups, the progress bar,
// the finishing check boxes and the command buttons, plus the list's context menu and the help
// menu. Every control that has a dialog identifier carries it, in decimal, as its object name
// ("1015" is the Make button, "32771" the menu's Add entry), so tests and tools find them.
#pragma once

#include <QString>

#include "model/OptionModel.h"

class QCheckBox;
class QComboBox;
namespace velora {
class ShowStyleBox;
}
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QSlider;

namespace velora {

class CReportCtrl;
class CTextProgressCtrl;

// Dialog identifiers.
enum ControlId : int {
    kIdSlideList = 1000,
    kIdMusicPath = 1001,
    kIdMusicBrowse = 1002,
    kIdOutputFolder = 1003,
    kIdOutputBrowse = 1004,
    kIdProgress = 1007,
    kIdOpenOutputFolder = 1008,
    kIdShutdown = 1009,
    kIdAdd = 1010,
    kIdRemove = 1011,
    kIdUp = 1012,
    kIdDown = 1013,
    kIdClear = 1014,
    kIdMake = 1015,
    kIdSettings = 1016,
    kIdPreview = 1017,
    kIdHelp = 1027,
    kIdAbout = 1028,
    kIdExit = 1029,
    kIdVolumeLabel = 1073,
    kIdVolume = 1095,
    kIdMusicClear = 1100,
    kIdOpenProject = 1101,
    kIdSaveProject = 1102,
    kIdSaveProjectAs = 1103,
};

// Menu command identifiers.
enum CommandId : int {
    kCmdAbout = 16,
    kCmdAdd = 32771,
    kCmdRemove = 32772,
    kCmdUp = 32773,
    kCmdDown = 32774,
    kCmdClear = 32775,
    kCmdSettings = 32776,
    kCmdProduction = 32777,
    kCmdManual = 32778,
    kCmdFaq = 32779,
    kCmdHelpFile = 32780,
};

struct MainDialogControls {
    CReportCtrl* slideList = nullptr;
    QLineEdit* musicPath = nullptr;
    QPushButton* musicBrowse = nullptr;
    QPushButton* musicClear = nullptr;   // empties the music box
    QLineEdit* outputFolder = nullptr;
    QPushButton* outputBrowse = nullptr;
    CTextProgressCtrl* progress = nullptr;
    QCheckBox* openOutputFolder = nullptr;
    QCheckBox* shutdown = nullptr;
    QPushButton* add = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* up = nullptr;
    QPushButton* down = nullptr;
    QPushButton* clear = nullptr;
    QPushButton* make = nullptr;
    QPushButton* settings = nullptr;
    QPushButton* preview = nullptr;
    QPushButton* help = nullptr;
    QPushButton* about = nullptr;
    QPushButton* exit = nullptr;
    QPushButton* openProject = nullptr;
    QPushButton* saveProject = nullptr;
    QPushButton* saveProjectAs = nullptr;
    QComboBox* lists[kOptionListCount] = {};  // indexed by OptionList
    QLabel* volumeLabel = nullptr;
    QSlider* volume = nullptr;
    QGroupBox* videoGroup = nullptr;
    QGroupBox* audioGroup = nullptr;
    ShowStyleBox* showStyle = nullptr;

    QMenu* listMenu = nullptr;   // menu 133
    QMenu* helpMenu = nullptr;   // menu 141

    QComboBox* List(OptionList list) const { return lists[static_cast<int>(list)]; }
};

// Creates every control inside dialog, lays them out and fixes the dialog's size.
MainDialogControls BuildMainDialog(QDialog& dialog);

// The menu entry with command identifier id, or null.
QAction* MenuCommand(const QMenu& menu, int id);

// The object name a control with identifier id carries.
inline QString ControlName(int id) { return QString::number(id); }

}  // namespace velora
