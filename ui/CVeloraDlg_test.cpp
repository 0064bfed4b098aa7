// The main window driven as a user drives it, headless: every control and menu in place, the
// list commands, the slide settings, the option lists and their rules, the folder choices,
// Exit and the next start, the close box and the dialog keys, help, About and drag and drop.
#include "ui/CVeloraDlg.h"
#include "ui/ShowStyleBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "settings/Options.h"
#include "ui/AboutDlg.h"
#include "ui/CHyperLink.h"
#include "ui/CReportCtrl.h"
#include "ui/CSlideSetDlg.h"
#include "ui/CTextProgressCtrl.h"
#include "ui/MainWindow_test_support.h"

namespace velora {
namespace {

using testing::AnswerNextModal;
using testing::Entries;
using testing::MainWindowTest;
using testing::Pick;
namespace fs = std::filesystem;

// The colour in the middle of a row's thumbnail; invalid when the row shows none.
QColor ThumbnailColor(const CVeloraDlg& dialog, int row) {
    // The row's image index in column 0 is looked up in the list's own image list.
    const CReportCtrl& list = *dialog.Controls().slideList;
    const QPixmap thumbnail = list.RowImageList()->Image(list.GetCellImage(row, 0));
    // A row without a thumbnail gives a null pixmap, and the caller gets an invalid colour, which
    // equals no real colour.
    if (thumbnail.isNull()) return {};
    // The centre pixel is read because a fitted picture may leave white margins at the thumbnail's
    // edges, while the centre lies on the picture itself.
    return thumbnail.toImage().pixelColor(thumbnail.width() / 2, thumbnail.height() / 2);
}

// What a desktop sends for a double click: press, release, then the second press as a
// double-click event and its release.
void DoubleClick(QWidget* widget, const QPoint& at) {
    // The first click sends both the press and the release.
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    // The second press is built by hand as a double-click event carrying the local point and its
    // global position, as a desktop delivers it.
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the event at once, so the widget has handled it before the final release
    // arrives.
    QApplication::sendEvent(widget, &second);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// Colours of a lossy picture are near, not equal.
bool Near(const QColor& shown, const QColor& expected) {
    // Each channel may be off by up to 8, which covers JPEG rounding; an invalid colour, from a
    // row without a thumbnail, never counts as near.
    return shown.isValid() && std::abs(shown.red() - expected.red()) <= 8 &&
           std::abs(shown.green() - expected.green()) <= 8 && std::abs(shown.blue() - expected.blue()) <= 8;
}

// The text property covers labels, buttons and check boxes alike; a missing widget yields a
// placeholder text so a failure prints a readable mismatch.
QString Text(QWidget* widget) { return widget ? widget->property("text").toString() : QString("<missing>"); }

using MainWindowLayoutTest = MainWindowTest;

TEST_F(MainWindowLayoutTest, EveryControlCarriesItsIdentifierAndCaption) {
    CVeloraDlg dialog(Environment());
    // Each expected control is named by its numeric identifier, which the window sets as the
    // widget's object name.
    struct Expected {
        int id;
        const char* className;
        const char* caption;  // null: no caption of its own
    };
    const Expected controls[] = {
        {1000, "velora::CReportCtrl", nullptr},
        {1001, "QLineEdit", nullptr},
        {1002, "QPushButton", "..."},
        {1003, "QLineEdit", nullptr},
        {1004, "QPushButton", "..."},
        {1007, "velora::CTextProgressCtrl", nullptr},
        {1008, "QCheckBox", "Open Output Directory after finished"},
        {1009, "QCheckBox", "Shutdown PC after finished"},
        {1010, "QPushButton", "Add"},
        {1011, "QPushButton", "Remove"},
        {1012, "QPushButton", "Up"},
        {1013, "QPushButton", "Down"},
        {1014, "QPushButton", "Clear"},
        {1015, "QPushButton", "Make"},
        {1016, "QPushButton", "Settings"},
        {1017, "QPushButton", "Preview"},
        {1018, "QComboBox", nullptr},
        {1019, "QComboBox", nullptr},
        {1020, "QComboBox", nullptr},
        {1021, "QComboBox", nullptr},
        {1022, "QComboBox", nullptr},
        {1023, "QComboBox", nullptr},
        {1024, "QComboBox", nullptr},
        {1025, "QComboBox", nullptr},
        {1027, "QPushButton", "Help"},
        {1028, "QPushButton", "About"},
        {1029, "QPushButton", "Exit"},
        {1056, "QComboBox", nullptr},
        {1073, "QLabel", "Vol:100%"},
        {1094, "QComboBox", nullptr},
        {1095, "QSlider", nullptr},
        {1100, "QPushButton", ""},   // clears the music
        {1101, "QPushButton", "Open Project..."},
        {1102, "QPushButton", "Save Project"},
        {1103, "QPushButton", "Save Project As..."},
    };
    for (const Expected& control : controls) {
        SCOPED_TRACE(control.id);
        // findChild searches all descendants for the object name, which is the identifier written
        // as decimal text.
        auto* widget = dialog.findChild<QWidget*>(QString::number(control.id));
        ASSERT_NE(widget, nullptr);
        // className gives the most derived class, with the velora namespace for the program's own
        // controls.
        EXPECT_STREQ(widget->metaObject()->className(), control.className);
        // Controls with a null caption are checked only for existence and class.
        if (control.caption) {
            EXPECT_EQ(Text(widget), control.caption);
        }
    }
    // The path boxes are filled only through their browse buttons.
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("1001")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QLineEdit*>("1003")->isEnabled());
    // With 256 shown as 100%, the slider's maximum of 768 allows up to 300%.
    EXPECT_EQ(dialog.findChild<QSlider*>("1095")->maximum(), 768);

    // Groups and labels keep their texts exactly as written.
    EXPECT_EQ(dialog.findChild<QGroupBox*>("VideoFormatGroup")->title(), "Video Format");
    EXPECT_EQ(dialog.findChild<QGroupBox*>("AudioFormatGroup")->title(), "Audio Format");
    QStringList labels;
    // Every label in the window is collected, so each caption below only has to appear somewhere
    // in it.
    for (QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
    // The leading spaces in some captions belong to the expected text.
    for (const char* caption : {"Background Music", "Output Directory", "Output Format", "Codec:", " Frame Rate:",
                                "Channels:", " Bitrate:", "Sample Rate:", " Width/Height:", " Aspect:"})
        EXPECT_TRUE(labels.contains(caption)) << caption;
    // Codec: appears twice, once in the video and once in the audio group.
    EXPECT_EQ(labels.count("Codec:"), 2);

    const QTreeWidgetItem* headings = dialog.Controls().slideList->headerItem();
    EXPECT_EQ(headings->text(0), "Image File");
    EXPECT_EQ(headings->text(1), "Exposition");
    EXPECT_EQ(headings->text(2), " Transition");
    EXPECT_EQ(headings->text(3), "Subtitle");
    // The list's icon size is the thumbnail size, 60 by 45, which Add's thumbnails also have.
    EXPECT_EQ(dialog.Controls().slideList->iconSize(), QSize(60, 45));
}

TEST_F(MainWindowLayoutTest, MenusHoldTheirCommands) {
    CVeloraDlg dialog(Environment());
    struct Entry {
        int id;
        const char* text;
    };
    // Each menu is paired with its commands in display order, each with its identifier and its
    // text including the mnemonic.
    const std::pair<QMenu*, std::vector<Entry>> menus[] = {
        {dialog.Controls().listMenu,
         {{32771, "&Add"}, {32772, "&Remove"}, {32776, "&Settings"}, {32773, "&Up"}, {32774, "&Down"}, {32775, "&Clear"}}},
        {dialog.Controls().helpMenu,
         {{32777, "&Production"}, {32778, "&Manual"}, {32779, "&FAQ"}, {32780, "&Help"}, {16, "&About Velora..."}}},
    };
    // The menus also carry numeric identifiers as their object names.
    EXPECT_EQ(dialog.Controls().listMenu->objectName(), "133");
    EXPECT_EQ(dialog.Controls().helpMenu->objectName(), "141");
    for (const auto& [menu, entries] : menus) {
        QStringList shown;
        // Separators are skipped, so only the commands themselves are compared in order.
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) shown << action->text();
        QStringList expected;
        for (const Entry& entry : entries) {
            expected << entry.text;
            // MenuCommand finds an action by identifier; its text and object name must both match.
            QAction* action = MenuCommand(*menu, entry.id);
            ASSERT_NE(action, nullptr) << entry.id;
            EXPECT_EQ(action->text(), entry.text);
            EXPECT_EQ(action->objectName(), QString::number(entry.id));
        }
        // Comparing the whole list also rules out extra or reordered commands.
        EXPECT_EQ(shown, expected);
    }
}

TEST_F(MainWindowLayoutTest, FirstStartShowsTheDefaultChoices) {
    // Without an option file the window must fall back to its built-in choices.
    ASSERT_FALSE(fs::exists(optionFile_));
    CVeloraDlg dialog(Environment());
    const MainDialogControls& c = dialog.Controls();
    EXPECT_EQ(dialog.windowTitle(), "Velora 1.0.0");
    EXPECT_EQ(c.List(OptionList::Family)->currentText(), "MP4 Player");
    EXPECT_EQ(dialog.FormatFamily(), 5);
    EXPECT_EQ(Entries(c.List(OptionList::VideoCodec)), QStringList({"h264", "xvid", "mpeg4"}));
    EXPECT_EQ(c.List(OptionList::VideoCodec)->currentText(), "h264");
    EXPECT_EQ(c.List(OptionList::FrameSize)->currentText(), "1920 X 1080");
    EXPECT_EQ(c.List(OptionList::Aspect)->currentText(), "16:9");
    EXPECT_EQ(c.List(OptionList::VideoBitrate)->currentText(), "6000");
    // 256 is the volume the label shows as 100%.
    EXPECT_EQ(c.volume->value(), 256);
    EXPECT_EQ(c.volumeLabel->text(), "Vol:100%");
    EXPECT_TRUE(c.openOutputFolder->isChecked());
    EXPECT_FALSE(c.shutdown->isChecked());
    // The default output folder is the test folder with one trailing separator, in the window's
    // value and in its box alike.
    EXPECT_EQ(dialog.OutputFolder(), folder_.string() + "/");
    EXPECT_EQ(c.outputFolder->text().toStdString(), folder_.string() + "/");
    // A new window is idle: stage 0 and not busy.
    EXPECT_EQ(dialog.Stage(), 0);
    EXPECT_EQ(dialog.Busy(), 0);
}

class SlideListCommandsTest : public MainWindowTest {
protected:
    // Adds a red, a green and a blue picture and selects the first and the last row.
    void AddThreeAndSelectFirstAndLast(CVeloraDlg& dialog) {
        CReportCtrl& list = *dialog.Controls().slideList;
        chooser_.pictures = {Picture("a.png", Qt::red), Picture("b.png", Qt::green), Picture("c.png", Qt::blue)};
        // Add takes the three paths and selects the last row it added; the selection is then reset
        // to rows 0 and 2.
        dialog.OnAdd();
        list.clearSelection();
        list.SetRowStates(0, Selected);
        list.SetRowStates(2, Selected);
    }
};

TEST_F(SlideListCommandsTest, AddRemoveAndAddAgainKeepEachRowsThumbnail) {
    CVeloraDlg dialog(Environment());
    CReportCtrl& list = *dialog.Controls().slideList;
    // The yellow picture is the tall one, used below to check that a thumbnail keeps the picture's
    // shape.
    const QString red = Picture("red.png", Qt::red), green = Picture("green.jpg", Qt::green),
                  blue = Picture("blue.bmp", Qt::blue), yellow = Picture("yellow.png", Qt::yellow, 90, 400);

    chooser_.pictures = {red, green, blue};
    dialog.Controls().add->click();
    // Add passes the picture filter in its pipe-separated form, starting with All Files and then
    // JPG.
    EXPECT_TRUE(chooser_.pictureFilter.startsWith("All Files (*.*)|*.*|JPG (*.jpg) | *.jpg|"));
    ASSERT_EQ(list.GetRowCount(All), 3);
    // Each new row starts with 4 in column 1, 1 in column 2 and an empty subtitle.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list.GetCellText(row, 0), chooser_.pictures[row]);
        EXPECT_EQ(list.GetCellText(row, 1), "4");
        EXPECT_EQ(list.GetCellText(row, 2), "1");
        EXPECT_EQ(list.GetCellText(row, 3), "");
    }
    // After Add only the last row added, index 2, is selected.
    EXPECT_EQ(list.FindNextRow(Selected, -1), 2);
    EXPECT_EQ(list.GetRowCount(Selected), 1);
    EXPECT_EQ(list.RowImageList()->Image(list.GetCellImage(0, 0)).size(), QSize(60, 45));

    list.clearSelection();
    list.SetRowStates(0, Selected);
    // Removing row 0 leaves the green picture first.
    dialog.Controls().remove->click();
    ASSERT_EQ(list.GetRowCount(All), 2);
    EXPECT_EQ(list.GetCellText(0, 0), green);
    EXPECT_EQ(list.FindNextRow(Selected, -1), 0);   // the first row is selected after a removal

    chooser_.pictures = {yellow};
    // The Add menu command does what the button does and appends after the existing rows.
    MenuCommand(*dialog.Controls().listMenu, kCmdAdd)->trigger();
    ASSERT_EQ(list.GetRowCount(All), 3);
    EXPECT_EQ(list.GetCellText(2, 0), yellow);
    // green.jpg is lossy, so its centre is only near pure green; the PNG and BMP thumbnails match
    // exactly.
    EXPECT_TRUE(Near(ThumbnailColor(dialog, 0), Qt::green));
    EXPECT_EQ(ThumbnailColor(dialog, 1), QColor(Qt::blue));
    EXPECT_EQ(ThumbnailColor(dialog, 2), QColor(Qt::yellow));
    // A tall picture is fitted inside the thumbnail, not stretched over it.
    const QImage tall = list.RowImageList()->Image(list.GetCellImage(2, 0)).toImage();
    // Scaled to 45 pixels high, a 90 by 400 picture is about 10 pixels wide and centred in 60, so
    // x = 2 falls in the white margin beside it.
    EXPECT_EQ(tall.pixelColor(2, 22), QColor(Qt::white));
    EXPECT_EQ(list.FindNextRow(Selected, -1), 2);

    // Cancelling the file dialog adds nothing.
    chooser_.pictures = {};
    // An empty answer from the chooser means the file dialog was cancelled: no row and no message.
    dialog.OnAdd();
    EXPECT_EQ(list.GetRowCount(All), 3);
    EXPECT_TRUE(messages_.empty());

    dialog.Controls().clear->click();
    EXPECT_EQ(list.GetRowCount(All), 0);
}

TEST_F(SlideListCommandsTest, AnUnreadablePictureIsRefusedByNameAndTheOthersAreAdded) {
    CVeloraDlg dialog(Environment());
    dialog.show();
    CReportCtrl& list = *dialog.Controls().slideList;
    const std::string notAPicture = (folder_ / "notes.jpg").string();
    // A file with a picture's extension but text inside cannot be read as a picture.
    std::ofstream(notAPicture) << "not a picture";
    chooser_.pictures = {QString::fromStdString(notAPicture), Picture("red.png", Qt::red), Picture("blue.png", Qt::blue)};
    dialog.OnAdd();
    // The unreadable file is skipped and the two pictures after it are still added, red first.
    ASSERT_EQ(list.GetRowCount(All), 2);
    EXPECT_EQ(list.GetCellText(0, 0), chooser_.pictures[1]);
    EXPECT_EQ(ThumbnailColor(dialog, 0), QColor(Qt::red));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].text.contains(QString::fromStdString(notAPicture))) << messages_[0].text.toStdString();
    EXPECT_EQ(messages_[0].icon, MessageIcon::Error);
    // Every row keeps a thumbnail's height.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (int row = 0; row < 2; ++row)
        EXPECT_GE(list.visualItemRect(list.topLevelItem(row)).height(), kThumbnailHeight) << row;
}

TEST_F(SlideListCommandsTest, RowsWithoutAThumbnailAreAsHighAsRowsWithOne) {
    // A row whose picture went missing (an opened project's, say) has no thumbnail; as the
    // first row it must not squash the others.
    CVeloraDlg dialog(Environment());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CReportCtrl& list = *dialog.Controls().slideList;
    // InsertRow puts a row with only a path and no thumbnail at the top.
    list.InsertRow(0, "/gone/picture.png");
    chooser_.pictures = {Picture("red.png", Qt::red)};
    dialog.OnAdd();
    ASSERT_EQ(list.GetRowCount(All), 2);
    // Both heights are measured after the thumbnail row exists, so the first row must match the
    // second.
    const int withoutThumbnail = list.visualItemRect(list.topLevelItem(0)).height();
    const int withThumbnail = list.visualItemRect(list.topLevelItem(1)).height();
    EXPECT_GE(withThumbnail, kThumbnailHeight);
    EXPECT_EQ(withoutThumbnail, withThumbnail);
}

TEST_F(SlideListCommandsTest, DeleteKeyRemovesTheSelectedSlides) {
    CVeloraDlg dialog(Environment());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CReportCtrl& list = *dialog.Controls().slideList;
    AddThreeAndSelectFirstAndLast(dialog);
    // The Delete key has to reach the list, so the list takes the focus first.
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Delete);
    // Rows 0 and 2 both go, leaving only the green picture.
    ASSERT_EQ(list.GetRowCount(All), 1);
    EXPECT_EQ(list.GetCellText(0, 0), chooser_.pictures[1]);

    // Not while a making runs: Remove is off then.
    dialog.Controls().remove->setEnabled(false);
    list.SetRowStates(0, Selected);
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(list.GetRowCount(All), 1);
}

TEST_F(SlideListCommandsTest, MakeAndPreviewWithoutSlidesSaySo) {
    CVeloraDlg dialog(Environment());
    // Both buttons are tried in turn with an empty list; the messages are cleared each round so
    // each button's message is counted alone.
    for (QPushButton* button : {dialog.Controls().make, dialog.Controls().preview}) {
        messages_.clear();
        button->click();
        ASSERT_EQ(messages_.size(), 1u) << Text(button).toStdString();
        EXPECT_EQ(messages_[0].text, kNoSlidesText);
        // Neither button starts a worker or moves past stage 0.
        EXPECT_FALSE(dialog.WorkerActive());
        EXPECT_EQ(dialog.Stage(), 0);
    }
}

TEST_F(SlideListCommandsTest, SettingsOnThreeRowsChangingOnlyTheExpositionKeepsEachSubtitle) {
    CVeloraDlg dialog(Environment());
    CReportCtrl& list = *dialog.Controls().slideList;
    chooser_.pictures = {Picture("a.png", Qt::red), Picture("b.png", Qt::green), Picture("c.png", Qt::blue)};
    dialog.OnAdd();
    // All three rows are selected, and each holds its own subtitle.
    const QString subtitles[] = {"Morning", "Noon", "Night"};
    for (int row = 0; row < 3; ++row) {
        list.SetCellText(row, 3, subtitles[row]);
        list.SetRowStates(row, Selected);
    }
    bool seen = false;
    AnswerNextModal<CSlideSetDlg>(
        [](CSlideSetDlg& settings) {
            EXPECT_EQ(settings.SubtitleEdit()->text(), "");   // the rows differ
            EXPECT_EQ(settings.ExpositionEdit()->text(), "4");  // the rows share it
            // The up arrow steps the shared exposition from 4 to 5.
            settings.ExpositionArrow(true)->click();
            settings.accept();
        },
        &seen);
    dialog.Controls().settings->click();
    ASSERT_TRUE(seen);
    for (int row = 0; row < 3; ++row) {
        // Only the exposition changes: each row keeps 1 in column 2 and its own subtitle, as the
        // empty subtitle field was left untouched.
        EXPECT_EQ(list.GetCellText(row, 1), "5");
        EXPECT_EQ(list.GetCellText(row, 2), "1");
        EXPECT_EQ(list.GetCellText(row, 3), subtitles[row]);
    }
}

TEST_F(SlideListCommandsTest, ARowThatCannotBeInsertedStopsAddingWithAnError) {
    CVeloraDlg dialog(Environment());
    CReportCtrl& list = *dialog.Controls().slideList;
    list.SetColumns("");   // a list without columns takes no rows
    chooser_.pictures = {Picture("red.png", Qt::red), Picture("blue.png", Qt::blue)};
    dialog.OnAdd();
    EXPECT_EQ(list.GetRowCount(All), 0);
    ASSERT_EQ(messages_.size(), 1u);   // one message, then adding stops
    // The error text is compared exactly as the window shows it.
    EXPECT_EQ(messages_[0].text, "There is a unsupported image file.");
    EXPECT_EQ(messages_[0].caption, "Error");
    EXPECT_EQ(messages_[0].icon, MessageIcon::Error);
}

TEST_F(SlideListCommandsTest, UpAndDownMoveTheFirstSelectedRowWithinTheList) {
    CVeloraDlg dialog(Environment());
    CReportCtrl& list = *dialog.Controls().slideList;
    chooser_.pictures = {Picture("a.png", Qt::red), Picture("b.png", Qt::green), Picture("c.png", Qt::blue)};
    dialog.OnAdd();
    const QStringList original = chooser_.pictures;
    // order lists column 0 from top to bottom, so each move can be checked as a whole sequence.
    auto order = [&] {
        QStringList rows;
        for (int row = 0; row < list.GetRowCount(All); ++row) rows << list.GetCellText(row, 0);
        return rows;
    };

    list.clearSelection();
    dialog.Controls().down->click();   // nothing selected: nothing moves
    dialog.Controls().up->click();
    EXPECT_EQ(order(), original);

    // Only row 0 is selected; Up and Down act on the first selected row.
    list.SetRowStates(0, Selected);
    dialog.Controls().up->click();     // already first
    EXPECT_EQ(order(), original);
    dialog.Controls().down->click();
    // Down swaps the selected row with the one below it.
    EXPECT_EQ(order(), QStringList({original[1], original[0], original[2]}));
    EXPECT_EQ(ThumbnailColor(dialog, 1), QColor(Qt::red));   // the thumbnail moves with its row
    // The selection moves with the row, so the menu's Down moves the same picture again, to the
    // end.
    MenuCommand(*dialog.Controls().listMenu, kCmdDown)->trigger();
    EXPECT_EQ(order(), QStringList({original[1], original[2], original[0]}));
    dialog.Controls().down->click();   // already last
    EXPECT_EQ(order(), QStringList({original[1], original[2], original[0]}));
    // The menu's Up brings it back to the middle, and the selection ends on row 1.
    MenuCommand(*dialog.Controls().listMenu, kCmdUp)->trigger();
    EXPECT_EQ(order(), QStringList({original[1], original[0], original[2]}));
    EXPECT_EQ(list.FindNextRow(Selected, -1), 1);
}

TEST_F(SlideListCommandsTest, SettingsOnTwoSelectedRowsWritesTheSameValuesIntoBoth) {
    CVeloraDlg dialog(Environment());
    CReportCtrl& list = *dialog.Controls().slideList;
    // Rows 0 and 2 share exposition 4 and duration 1, so the dialog opens showing those values.
    AddThreeAndSelectFirstAndLast(dialog);

    bool seen = false;
    AnswerNextModal<CSlideSetDlg>(
        [](CSlideSetDlg& settings) {
            EXPECT_EQ(settings.ExpositionEdit()->text(), "4");
            EXPECT_EQ(settings.DurationEdit()->text(), "1");
            settings.SubtitleEdit()->setText("Summer by the sea");
            settings.ExpositionEdit()->setText("6");
            settings.DurationEdit()->setText("2");
            settings.accept();
        },
        &seen);
    dialog.Controls().settings->click();
    ASSERT_TRUE(seen);
    // The subtitle, exposition and duration from the dialog are all written into both selected
    // rows.
    for (int row : {0, 2}) {
        EXPECT_EQ(list.GetCellText(row, 1), "6");
        EXPECT_EQ(list.GetCellText(row, 2), "2");
        EXPECT_EQ(list.GetCellText(row, 3), "Summer by the sea");
    }
    // Row 1 was not selected and keeps exposition 4 and its empty subtitle.
    EXPECT_EQ(list.GetCellText(1, 1), "4");
    EXPECT_EQ(list.GetCellText(1, 3), "");
}

TEST_F(SlideListCommandsTest, SettingsOpensFromMenuRowDoubleClickAndHeaderDoubleClick) {
    CVeloraDlg dialog(Environment());
    dialog.show();
    CReportCtrl& list = *dialog.Controls().slideList;
    chooser_.pictures = {Picture("a.png", Qt::red), Picture("b.png", Qt::green)};
    dialog.OnAdd();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    // Three ways to open Slide Settings, each tried in turn under its name for the trace.
    const std::pair<const char*, std::function<void()>> triggers[] = {
        {"menu", [&] { MenuCommand(*dialog.Controls().listMenu, kCmdSettings)->trigger(); }},
        {"row double-click",
         [&] {
             // The centre of row 1's rectangle, in viewport coordinates, is double-clicked.
             const QRect row = list.visualItemRect(list.topLevelItem(1));
             DoubleClick(list.viewport(), row.center());
         }},
        {"header double-click",
         [&] {
             QHeaderView* header = list.header();
             // The point lies 10 pixels into the Subtitle column's heading, at half the header's
             // height.
             const QPoint at(header->sectionViewportPosition(3) + 10, header->height() / 2);
             DoubleClick(header->viewport(), at);
         }},
    };
    // n gives each round its own subtitle text, so a value left by an earlier round cannot pass.
    int n = 0;
    for (const auto& [name, trigger] : triggers) {
        SCOPED_TRACE(name);
        bool seen = false;
        const QString subtitle = QString("subtitle %1").arg(++n);
        AnswerNextModal<CSlideSetDlg>(
            [subtitle](CSlideSetDlg& settings) {
                settings.SubtitleEdit()->setText(subtitle);
                settings.accept();
            },
            &seen);
        trigger();
        EXPECT_TRUE(seen);
        // The subtitle is checked on whichever row is selected after each way of opening.
        const int selected = list.FindNextRow(Selected, -1);
        ASSERT_GE(selected, 0);
        EXPECT_EQ(list.GetCellText(selected, 3), subtitle);
    }

    // An empty list opens no dialog.
    dialog.OnClear();
    // After Clear the list is empty, so OnSettings must open nothing.
    bool seen = false;
    QTimer* answer = AnswerNextModal<CSlideSetDlg>([](CSlideSetDlg& settings) { settings.reject(); }, &seen);
    dialog.OnSettings();
    // The short wait gives the answer timer time to fire had a dialog opened; seen stays false.
    QTest::qWait(50);
    EXPECT_FALSE(seen);
    // The returned timer was never used, so it is deleted to keep it from answering a later
    // dialog.
    delete answer;
}

using OptionListsTest = MainWindowTest;

TEST_F(OptionListsTest, PickingDvdShowsItsCodecsAndDefaults) {
    CVeloraDlg dialog(Environment());
    const MainDialogControls& c = dialog.Controls();
    // 700 of 256 shows as 273%: 700 × 100 / 256 = 273.4, cut to a whole number.
    c.volume->setValue(700);
    dialog.OnVolumeReleased();
    EXPECT_EQ(c.volumeLabel->text(), "Vol:273%");

    // Family index 2 is DVD/VCD/SVCD; its codecs replace the list and its defaults are applied.
    Pick(c.List(OptionList::Family), 2);
    EXPECT_EQ(c.List(OptionList::Family)->currentText(), "DVD/VCD/SVCD");
    EXPECT_EQ(dialog.FormatFamily(), 3);
    EXPECT_EQ(Entries(c.List(OptionList::VideoCodec)),
              QStringList({"pal-vcd", "ntsc-vcd", "pal-svcd", "ntsc-svcd", "pal-dvd", "ntsc-dvd"}));
    EXPECT_EQ(Entries(c.List(OptionList::AudioCodec)), QStringList({"ac3", "mp2"}));
    EXPECT_EQ(c.List(OptionList::VideoCodec)->currentText(), "pal-dvd");
    EXPECT_EQ(c.List(OptionList::AudioCodec)->currentText(), "ac3");
    EXPECT_EQ(c.List(OptionList::VideoBitrate)->currentText(), "6000");
    EXPECT_EQ(c.List(OptionList::FrameSize)->currentText(), "720 X 576");
    EXPECT_EQ(c.List(OptionList::Aspect)->currentText(), "4:3");
    // Changing the family puts the volume back to 256, that is 100%.
    EXPECT_EQ(c.volume->value(), 256);
    EXPECT_EQ(c.volumeLabel->text(), "Vol:100%");

    // A VCD target snaps the audio codec back to mp2 whatever the user picks.
    Pick(c.List(OptionList::VideoCodec), 0);
    EXPECT_EQ(c.List(OptionList::FrameSize)->currentText(), "352 X 288");
    EXPECT_EQ(c.List(OptionList::AudioCodec)->currentText(), "mp2");
    // Picking ac3 under a VCD target does not stick: the list goes back to mp2.
    Pick(c.List(OptionList::AudioCodec), 0);
    EXPECT_EQ(c.List(OptionList::AudioCodec)->currentText(), "mp2");
}

TEST_F(OptionListsTest, AmrSoundGreysOutTheAudioListsUntilAnotherChoice) {
    CVeloraDlg dialog(Environment());
    const MainDialogControls& c = dialog.Controls();
    // Under family index 8, audio codec index 1 is amr_nb.
    Pick(c.List(OptionList::Family), 8);
    Pick(c.List(OptionList::AudioCodec), 1);   // amr_nb
    // amr_nb fixes Mono, 8000 and 12.2 and disables the three lists so they cannot be changed.
    EXPECT_EQ(c.List(OptionList::Channels)->currentText(), "Mono");
    EXPECT_EQ(c.List(OptionList::SampleRate)->currentText(), "8000");
    EXPECT_EQ(c.List(OptionList::AudioBitrate)->currentText(), "12.2");
    for (OptionList list : {OptionList::Channels, OptionList::SampleRate, OptionList::AudioBitrate})
        EXPECT_FALSE(c.List(list)->isEnabled());

    // Another family choice enables them again, and channels return to Stereo.
    Pick(c.List(OptionList::Family), 0);
    for (OptionList list : {OptionList::Channels, OptionList::SampleRate, OptionList::AudioBitrate})
        EXPECT_TRUE(c.List(list)->isEnabled());
    EXPECT_EQ(c.List(OptionList::Channels)->currentText(), "Stereo");

    // Lists without a rule just take the user's pick.
    Pick(c.List(OptionList::FrameRate), 7);
    // Index 7 of the frame rates reads 30.00 in the model.
    EXPECT_EQ(dialog.Model().SelectedText(OptionList::FrameRate), "30.00");
}

using FolderChoicesTest = MainWindowTest;

TEST_F(FolderChoicesTest, OutputFolderGetsOneTrailingSeparator) {
    CVeloraDlg dialog(Environment());
    const std::string start = dialog.OutputFolder();
    // Each case pairs the chooser's answer with the folder stored afterwards.
    const std::pair<QString, std::string> cases[] = {
        {"/srv/videos", "/srv/videos/"},
        {"/", "/"},
        {"/srv/with space/", "/srv/with space/"},
        {"", "/srv/with space/"},   // cancelled: the folder stays
    };
    // previous holds the folder each browse should start at.
    std::string previous = start;
    for (const auto& [chosen, stored] : cases) {
        SCOPED_TRACE(chosen.toStdString());
        chooser_.folder = chosen;
        dialog.Controls().outputBrowse->click();
        // Each browse opens with the same title and starts at the folder stored before it.
        EXPECT_EQ(chooser_.folderTitle, "Select output folder");
        EXPECT_EQ(chooser_.folderStart.toStdString(), previous);
        // A separator is added only when missing: /srv/videos gets one, while / and a path already
        // ending in one stay as they are.
        EXPECT_EQ(dialog.OutputFolder(), stored);
        EXPECT_EQ(dialog.Controls().outputFolder->text().toStdString(), stored);
        previous = stored;
    }
}

TEST_F(FolderChoicesTest, MusicIsStoredAndShown) {
    CVeloraDlg dialog(Environment());
    chooser_.music = "/music/waves.mp3";
    dialog.Controls().musicBrowse->click();
    // The music filter is passed in its pipe-separated form, ending in two pipes.
    EXPECT_EQ(chooser_.musicFilter, "All Files (*.*)|*.*|MP3 (*.mp3) | *.mp3|WMA (*.wma) | *.wma||");
    EXPECT_EQ(dialog.MusicPath(), "/music/waves.mp3");
    EXPECT_EQ(dialog.Controls().musicPath->text(), "/music/waves.mp3");
    chooser_.music = "";
    dialog.OnChooseMusic();   // cancelled: the music stays
    EXPECT_EQ(dialog.MusicPath(), "/music/waves.mp3");

    // The clear button beside it takes the music out, for the next making too.
    dialog.Controls().musicClear->click();
    EXPECT_EQ(dialog.MusicPath(), "");
    EXPECT_EQ(dialog.Controls().musicPath->text(), "");
}

TEST(QtNameFiltersTest, ClassicFiltersBecomeQtFilters) {
    // Each Name|pattern| pair becomes Name (pattern), pairs are joined by ;;, and *.* becomes *; a
    // name that already ends in its pattern, as JPG (*.jpg) does, keeps it only once.
    EXPECT_EQ(QtNameFilters(kPictureFilter),
              "All Files (*);;JPG (*.jpg);;PNG (*.png);;BMP (*.bmp);;Tiff (*.tif)");
    EXPECT_EQ(QtNameFilters(kMusicFilter), "All Files (*);;MP3 (*.mp3);;WMA (*.wma)");
    // A single pair closed by two pipes gives one filter with no ;;.
    EXPECT_EQ(QtNameFilters("Scripts|*.avs||"), "Scripts (*.avs)");
}

using ExitAndRestartTest = MainWindowTest;

TEST_F(ExitAndRestartTest, ExitWritesTheChoicesAndTheNextStartShowsThem) {
    SlideShowOptions saved{};
    {
        CVeloraDlg dialog(Environment());
        const MainDialogControls& c = dialog.Controls();
        // Family 2 with ntsc-svcd and aspect 2 form a set of choices away from the defaults, with
        // dependent lists that follow them.
        Pick(c.List(OptionList::Family), 2);
        Pick(c.List(OptionList::VideoCodec), 3);   // ntsc-svcd
        Pick(c.List(OptionList::Aspect), 2);
        // 512 is shown as 200% after the next start.
        c.volume->setValue(512);
        dialog.OnVolumeReleased();
        c.openOutputFolder->setChecked(false);
        c.shutdown->setChecked(false);
        chooser_.folder = QString::fromStdString((folder_ / "videos").string());
        // The output folder is set through the same handler its browse button uses.
        dialog.OnChooseOutputFolder();
        // All selections are captured before Exit, to compare with the next window's.
        saved = dialog.Model().Selections();
        c.exit->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const std::string text = OptionFileText();
    // The option file holds key=value lines; each expected line is looked for anywhere in the
    // text.
    for (const std::string line : {"AutoOpen=0", "AutoShutDown=0", "OutFMT=2", "VCodec=3", "Apsect=2", "VOL=512",
                                   "Size=12", "VBR=10", "ASR=4", "ACodec=1"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // The output folder is written with its trailing separator.
    EXPECT_NE(text.find("DIR=" + (folder_ / "videos").string() + "/"), std::string::npos) << text;

    // The options are read again from the file, so the next window starts from them.
    ReadTestOptions();
    CVeloraDlg next(Environment());
    const MainDialogControls& c = next.Controls();
    EXPECT_EQ(c.List(OptionList::Family)->currentText(), "DVD/VCD/SVCD");
    EXPECT_EQ(c.List(OptionList::VideoCodec)->currentText(), "ntsc-svcd");
    // The frame size follows from ntsc-svcd, and the audio codec from the family.
    EXPECT_EQ(c.List(OptionList::FrameSize)->currentText(), "480 X 480");
    EXPECT_EQ(c.List(OptionList::Aspect)->currentText(), "16:9");
    EXPECT_EQ(c.List(OptionList::AudioCodec)->currentText(), "mp2");
    EXPECT_EQ(c.volume->value(), 512);
    EXPECT_EQ(c.volumeLabel->text(), "Vol:200%");
    EXPECT_FALSE(c.openOutputFolder->isChecked());
    EXPECT_FALSE(c.shutdown->isChecked());
    EXPECT_EQ(next.OutputFolder(), (folder_ / "videos").string() + "/");
    const SlideShowOptions shown = next.Model().Selections();
    // Every byte of the restored selections must equal what was captured before Exit.
    EXPECT_EQ(0, std::memcmp(&shown, &saved, sizeof shown));
}

TEST_F(ExitAndRestartTest, MusicAndSubtitleChoicesAreSavedAndShownAgain) {
    {
        CVeloraDlg dialog(Environment());
        ShowStyleBox& box = *dialog.Controls().showStyle;
        // A first start: a 2 s fade-out with the last picture, the subtitles' old look.
        EXPECT_EQ(box.fadeOut->currentText(), "2 s");
        EXPECT_EQ(box.fadeIn->currentText(), "None");
        EXPECT_EQ(box.Subtitles().size, 20);
        // Fade-in index 2, loop on and ending index 1 change the music choices.
        box.fadeIn->setCurrentIndex(2);
        box.loop->setChecked(true);
        box.ending->setCurrentIndex(1);
        EXPECT_FALSE(box.fadeOut->isEnabled()) << "the run-on ending has no fade-out";
        // Font, size, outline and position change the subtitle look.
        box.font->setCurrentFont(QFont("DejaVu Sans"));
        box.size->setValue(30);
        box.outline->setValue(1);
        box.position->setCurrentIndex(1);
        dialog.Controls().exit->click();
    }
    const std::string text = OptionFileText();
    // Each choice is stored under its own key; the fade-out is stored as well, though it was not
    // touched.
    for (const std::string line : {"MusicFadeIn=2", "MusicFadeOut=3", "MusicLoop=1", "MusicEnd=1", "SubFont=DejaVu Sans",
                                   "SubSize=30", "SubColour=16777215", "SubOutline=1", "SubPosition=1"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    ReadTestOptions();
    CVeloraDlg next(Environment());
    const ShowStyleBox& box = *next.Controls().showStyle;
    const MusicPlay music = box.Music();
    // The restored fade-in reads as 10 tenths, with loop and run-on set and the fade-out still
    // disabled.
    EXPECT_EQ(music.fadeInTenths, 10);
    EXPECT_EQ(music.loop, 1);
    EXPECT_EQ(music.runsOn, 1);
    EXPECT_FALSE(box.fadeOut->isEnabled());
    const SubtitleLook look = box.Subtitles();
    // The subtitle font returns by its name, along with its size, outline and position.
    EXPECT_STREQ(look.font, "DejaVu Sans");
    EXPECT_EQ(look.size, 30);
    EXPECT_EQ(look.outline, 1);
    EXPECT_EQ(look.position, 1);
}

using WindowEndingTest = MainWindowTest;

TEST_F(WindowEndingTest, CloseBoxAsksDuringAMakingAndRunsExitOtherwise) {
    CVeloraDlg dialog(Environment());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // With stage 2 set, closing asks whether to stop the making.
    dialog.SetStageForTesting(2);
    dialog.close();   // answered no: the making goes on in the window
    // The answer is no, so the window stays and no options are written.
    EXPECT_EQ(questions_, std::vector<QString>{"Stop making the slideshow?"});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(fs::exists(optionFile_));

    // Back at stage 0, closing runs Exit: the window ends as Accepted and the option file is
    // written.
    dialog.SetStageForTesting(0);
    // Shutdown is unchecked, so the file afterwards holds AutoShutDown=0.
    dialog.Controls().shutdown->setChecked(false);
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_NE(OptionFileText().find("AutoShutDown=0"), std::string::npos);
}

TEST_F(WindowEndingTest, EnterAndEscapeEndTheWindowOnlyWhenNothingRuns) {
    // Escape and Enter are each tried in a window of their own.
    const std::pair<const char*, Qt::Key> keys[] = {{"Escape", Qt::Key_Escape}, {"Enter", Qt::Key_Return}};
    for (const auto& [name, key] : keys) {
        SCOPED_TRACE(name);
        CVeloraDlg dialog(Environment());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The keys go to the focused list, as a user would press them.
        dialog.Controls().slideList->setFocus();
        questions_.clear();
        // At stages 1, 2 and 3 neither key ends the window.
        for (int stage : {1, 2, 3}) {
            dialog.SetStageForTesting(stage);
            QTest::keyClick(dialog.Controls().slideList, key);
            EXPECT_TRUE(dialog.isVisible()) << stage;
        }
        // Escape asks whether to stop (answered no here); Enter only ends an idle window.
        EXPECT_EQ(questions_.size(), key == Qt::Key_Escape ? 3u : 0u);
        // At stage 0 the same key ends the window.
        dialog.SetStageForTesting(0);
        QTest::keyClick(dialog.Controls().slideList, key);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(fs::exists(optionFile_));   // these keys never save the options
    }
}

TEST_F(WindowEndingTest, EnterOnAFocusedButtonPressesIt) {
    CVeloraDlg dialog(Environment());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    chooser_.pictures = {Picture("a.png", Qt::red)};
    dialog.Controls().add->setFocus();
    // Return on the focused Add button presses it, adding the chooser's picture, and leaves the
    // window open.
    QTest::keyClick(dialog.Controls().add, Qt::Key_Return);
    EXPECT_EQ(dialog.Controls().slideList->GetRowCount(All), 1);
    EXPECT_TRUE(dialog.isVisible());
}

using MenusAndHelpTest = MainWindowTest;

TEST_F(MenusAndHelpTest, ContextMenuIsNotShownWhileBusy) {
    CVeloraDlg dialog(Environment());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QMenu* menu = dialog.Controls().listMenu;
    // While busy the list menu is not shown.
    dialog.SetBusyForTesting(1);
    dialog.ShowListMenu(dialog.mapToGlobal(QPoint(40, 40)));
    EXPECT_FALSE(menu->isVisible());
    dialog.SetBusyForTesting(0);
    // With busy back at 0 the same call shows it at the given point.
    dialog.ShowListMenu(dialog.mapToGlobal(QPoint(40, 40)));
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    // The Help button pops up the help menu.
    dialog.Controls().help->click();
    EXPECT_TRUE(dialog.Controls().helpMenu->isVisible());
    dialog.Controls().helpMenu->hide();
}

TEST_F(MenusAndHelpTest, HelpMenuOpensTheWebPagesAndTheManualBesideTheProgram) {
    DialogEnvironment environment = Environment();
    // The help file's path is built from programFolder, so it is given with a trailing separator.
    environment.programFolder = folder_.string() + "/";
    CVeloraDlg dialog(environment);
    QMenu& help = *dialog.Controls().helpMenu;
    // The four help commands each open one address or file, recorded in opened_ in order.
    for (int id : {kCmdProduction, kCmdManual, kCmdFaq, kCmdHelpFile}) MenuCommand(help, id)->trigger();
    const std::string folder = folder_.string() + "/";
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://velora.example.org/", "https://velora.example.org/manual",
                                                 "https://velora.example.org/faq", folder + "help_slideshow.html"}));
    // Without a compiled help file beside the program, Help opens the HTML file; once
    // help_slideshow.chm exists it is opened instead.
    std::ofstream(folder + "help_slideshow.chm") << "compiled help";
    MenuCommand(help, kCmdHelpFile)->trigger();
    EXPECT_EQ(opened_.back(), folder + "help_slideshow.chm");
}

TEST_F(MenusAndHelpTest, AboutBoxShowsTheVersionAndFourLinks) {
    CVeloraDlg dialog(Environment());
    // The About box opens both from its button and from the help menu command.
    const std::function<void()> openers[] = {
        [&] { dialog.Controls().about->click(); },
        [&] { MenuCommand(*dialog.Controls().helpMenu, kCmdAbout)->trigger(); },
    };
    for (const auto& open : openers) {
        bool seen = false;
        // Each opening must show the About dialog with object name 100 and the version label.
        AnswerNextModal<CAboutDlg>(
            [](CAboutDlg& about) {
                EXPECT_EQ(about.objectName(), "100");
                EXPECT_EQ(about.findChild<QLabel*>("1026")->text(), "Velora Version 1.0.0");
                // Four links by identifier, each with its address; the first shows its address as
                // text, the others a caption.
                const std::pair<int, const char*> links[] = {
                    {1024, "https://velora.example.org/"},
                    {1025, "https://velora.example.org/support"},
                    {1027, "https://velora.example.org/manual"},
                    {1028, "https://velora.example.org/faq"},
                };
                for (const auto& [id, address] : links) {
                    ASSERT_NE(about.Link(id), nullptr) << id;
                    EXPECT_EQ(about.Link(id)->LinkAddress(), address);
                }
                EXPECT_EQ(about.Link(1024)->text(), "https://velora.example.org/");
                EXPECT_EQ(about.Link(1025)->text(), "Online Support");
                EXPECT_EQ(about.Link(1027)->text(), "Online Manual");
                EXPECT_EQ(about.Link(1028)->text(), "Online FAQ");
                // Accepting ends the modal dialog so the next opener can run.
                about.accept();
            },
            &seen);
        open();
        EXPECT_TRUE(seen);
    }
}

using DragAndDropTest = MainWindowTest;

TEST_F(DragAndDropTest, DroppedPicturesAreAddedAsAddAddsThem) {
    CVeloraDlg dialog(Environment());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CReportCtrl& list = *dialog.Controls().slideList;
    const QString red = Picture("red.png", Qt::red), blue = Picture("blue.png", Qt::blue);
    // A folder is among the dropped items and must be passed over.
    fs::create_directories(folder_ / "a folder");

    // drop sends a drag-enter and then a drop to the list's viewport and returns whether each was
    // accepted.
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData mime;
        mime.setUrls(urls);
        const QPoint at = list.viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &dropped);
        return std::make_pair(enter.isAccepted(), dropped.isAccepted());
    };

    // Of a picture, a folder, a web address and a picture, only the two local pictures become
    // rows, in drop order.
    const auto [entered, dropped] = drop({QUrl::fromLocalFile(red),
                                          QUrl::fromLocalFile(QString::fromStdString((folder_ / "a folder").string())),
                                          QUrl("https://velora.example.org/x.png"), QUrl::fromLocalFile(blue)});
    EXPECT_TRUE(entered);
    EXPECT_TRUE(dropped);
    ASSERT_EQ(list.GetRowCount(All), 2);
    EXPECT_EQ(list.GetCellText(0, 0), red);
    EXPECT_EQ(list.GetCellText(1, 0), blue);
    // Dropped rows get the same defaults as Add: 4 and 1.
    EXPECT_EQ(list.GetCellText(1, 1), "4");
    EXPECT_EQ(list.GetCellText(1, 2), "1");
    EXPECT_EQ(ThumbnailColor(dialog, 0), QColor(Qt::red));
    EXPECT_EQ(ThumbnailColor(dialog, 1), QColor(Qt::blue));
    // As after Add, the last row added is selected.
    EXPECT_EQ(list.FindNextRow(Selected, -1), 1);

    // Nothing but a web address, or a making under way (Add disabled): the drop is refused.
    EXPECT_FALSE(drop({QUrl("https://velora.example.org/x.png")}).second);
    // With Add disabled, even a valid picture's drop is refused and the list keeps its two rows.
    dialog.Controls().add->setEnabled(false);
    EXPECT_FALSE(drop({QUrl::fromLocalFile(red)}).second);
    EXPECT_EQ(list.GetRowCount(All), 2);
}

}  // namespace
}  // namespace velora
