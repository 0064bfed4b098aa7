// The project commands in the window: Save, Save As and Open with their keys, the title with the
// project's name and its unsaved mark, the question before unsaved changes would be lost, and
// the last project opening again at the next start.
#include "ui/CVeloraDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <fstream>
#include <iterator>

#include "settings/Options.h"
#include "ui/CReportCtrl.h"
#include "ui/CSlideSetDlg.h"
#include "ui/MainWindow_test_support.h"

namespace velora {
namespace {

using testing::AnswerNextModal;
using testing::Pick;
namespace fs = std::filesystem;

class WindowProjectTest : public testing::MainWindowTest {
protected:
    // Three pictures with subtitles no line edit could take in one go, music and non-default
    // output choices.
    void FillTheShow(CVeloraDlg& dialog) {
        // The pictures are named inside a pictures subfolder, so that folder is made before they
        // are.
        fs::create_directories(folder_ / "pictures");
        // Add takes its answer from the chooser, so these three paths become rows 0, 1 and 2 in
        // this order.
        chooser_.pictures = {Picture("pictures/a.png", Qt::red), Picture("pictures/b.png", Qt::green),
                             Picture("pictures/c.png", Qt::blue)};
        dialog.Controls().add->click();
        CReportCtrl& list = *dialog.Controls().slideList;
        // Column 3 holds the subtitle; each row gets its kSubtitles entry, decoded from UTF-8 so
        // the non-Latin text arrives whole.
        for (int row = 0; row < 3; ++row) list.SetCellText(row, 3, QString::fromUtf8(kSubtitles[row]));
        // Only row 1 gets exposition 7 instead of the default 4, so a reopened show must keep
        // values per row, not one value for all rows.
        list.SetCellText(1, 1, "7");
        // Family index 3 and aspect index 2 differ from the first-start choices, so seeing them
        // again after opening shows they were saved.
        Pick(dialog.Controls().List(OptionList::Family), 3);
        Pick(dialog.Controls().List(OptionList::Aspect), 2);
        // 300 differs from the default 256, so the volume's return after opening shows it was
        // saved too.
        dialog.Controls().volume->setValue(300);
        const std::string music = (folder_ / "waves.mp3").string();
        // The temporary stream writes and closes the file within this statement, so the music path
        // names an existing file when it is chosen.
        std::ofstream(music) << "music";
        chooser_.music = QString::fromStdString(music);
        dialog.Controls().musicBrowse->click();
    }

    // The first entry holds both kinds of quote and a backslash, the second a tab and a newline,
    // and the third mixes scripts with an emoji; each must come back unchanged after a save and an
    // open.
    static constexpr const char* kSubtitles[] = {
        "Summer \"by the sea\" \\ it's 'quoted'",
        "before\tafter, and a second line:\nhere",
        "Ночь — 夜 — ليل 🌙",
    };
};

TEST_F(WindowProjectTest, SavedAndOpenedInAnotherWindowTheShowComesBackExactly) {
    const fs::path file = folder_ / "show.velora";
    // The options are captured inside the first window's block so they can be compared with the
    // second window's after it opens the file.
    SlideShowOptions chosen{};
    QStringList pictures;
    {
        CVeloraDlg dialog(Environment());
        dialog.show();
        // Key clicks need a shown window, so the test waits until it is exposed before pressing
        // Ctrl+S.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // A new window has no project yet, so the title holds only the program name and version.
        EXPECT_EQ(dialog.windowTitle(), "Velora 1.0.0");
        FillTheShow(dialog);
        pictures = chooser_.pictures;
        chosen = dialog.Model().Selections();
        // Filling the show leaves it unsaved: the title calls it Untitled and the asterisk marks
        // the change.
        EXPECT_EQ(dialog.windowTitle(), "Untitled* - Velora 1.0.0");

        // Ctrl+S on an untitled show asks for a name; the extension is added.
        chooser_.projectToSave = QString::fromStdString((folder_ / "show").string());
        // The name given lacks the extension; Ctrl+S on an untitled show opens one save dialog and
        // writes show.velora.
        QTest::keyClick(&dialog, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(chooser_.saveDialogs, 1);
        ASSERT_TRUE(fs::exists(file));
        EXPECT_EQ(dialog.ProjectPath(), file.string());
        // Once saved, the title shows the file name without its extension and loses the asterisk.
        EXPECT_EQ(dialog.windowTitle(), "show - Velora 1.0.0");
        // A second Ctrl+S writes the same file without asking.
        QTest::keyClick(&dialog, Qt::Key_S, Qt::ControlModifier);
        // The count stays at 1 because a project that already has a path is written there without
        // a dialog.
        EXPECT_EQ(chooser_.saveDialogs, 1);
    }
    // The first window was destroyed at its closing brace, so the file is read only after that
    // window is gone.
    std::ifstream in(file);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A row's line begins right after a newline with the picture's name under pictures/, followed
    // by 4 and 1 from columns 1 and 2, tab-separated.
    EXPECT_NE(text.find("\npictures/a.png\t4\t1\t"), std::string::npos) << text;

    CVeloraDlg dialog(Environment());
    dialog.show();
    // Ctrl+O goes to the active window, so this one waits until it is active, not merely exposed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    chooser_.projectToOpen = QString::fromStdString(file.string());
    QTest::keyClick(&dialog, Qt::Key_O, Qt::ControlModifier);
    // The streamed text is built only when the expectation fails, that is when messages_ holds an
    // entry, so front() has an element to read.
    EXPECT_TRUE(messages_.empty()) << messages_.front().text.toStdString();
    const CReportCtrl& list = *dialog.Controls().slideList;
    ASSERT_EQ(list.GetRowCount(All), 3);
    for (int row = 0; row < 3; ++row) {
        // Opening refills the list in the saved order with the same picture paths the first window
        // was given.
        EXPECT_EQ(list.GetCellText(row, 0), pictures[row]);
        EXPECT_EQ(list.GetCellText(row, 3).toStdString(), kSubtitles[row]);
        // A non-negative image index shows that opening made each thumbnail again from its picture
        // file.
        EXPECT_GE(list.GetCellImage(row, 0), 0);
    }
    EXPECT_EQ(list.GetCellText(1, 1), "7");
    EXPECT_EQ(dialog.MusicPath(), (folder_ / "waves.mp3").string());
    EXPECT_EQ(dialog.Controls().musicPath->text().toStdString(), (folder_ / "waves.mp3").string());
    const SlideShowOptions opened = dialog.Model().Selections();
    EXPECT_EQ(opened.outFmt, chosen.outFmt);
    EXPECT_EQ(opened.vCodec, chosen.vCodec);
    // Aspect index 2 was picked in FillTheShow, so it is compared with that number directly.
    EXPECT_EQ(opened.aspect, 2);
    EXPECT_EQ(dialog.Controls().volume->value(), 300);
    EXPECT_EQ(dialog.windowTitle(), "show - Velora 1.0.0");
    // Right after opening, the window holds what is on disk, so it counts as unmodified and its
    // title has no asterisk.
    EXPECT_FALSE(dialog.ProjectModified());
}

TEST_F(WindowProjectTest, TheTitleMarksChangesAndOpenAndExitAskBeforeLosingThem) {
    CVeloraDlg dialog(Environment());
    FillTheShow(dialog);
    chooser_.projectToSave = QString::fromStdString((folder_ / "trip.velora").string());
    // Save As writes trip.velora and reports success; the rest of the test reads that file, so a
    // failure stops it here.
    ASSERT_TRUE(dialog.OnSaveProjectAs());
    EXPECT_EQ(dialog.windowTitle(), "trip - Velora 1.0.0");
    // Saving never asks whether to save changes, so the question counter is still 0.
    EXPECT_EQ(saveQuestions_, 0);

    // One change of one slide through Slide Settings marks the project.
    CReportCtrl& list = *dialog.Controls().slideList;
    // Only row 0 is selected, so Slide Settings changes exactly one slide.
    list.clearSelection();
    list.SetRowStates(0, Selected);
    bool seen = false;
    // The handler runs on the next Slide Settings dialog shown modally and sets seen, which proves
    // the button really opened it.
    AnswerNextModal<CSlideSetDlg>(
        [](CSlideSetDlg& settings) {
            settings.ExpositionEdit()->setText("9");
            settings.accept();
        },
        &seen);
    dialog.Controls().settings->click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(dialog.windowTitle(), "trip* - Velora 1.0.0");
    // Taking the change back takes the mark away.
    list.SetCellText(0, 1, "4");
    EXPECT_EQ(dialog.windowTitle(), "trip - Velora 1.0.0");
    // The saved project has music, so clearing it is a change and the mark returns.
    dialog.Controls().musicClear->click();
    EXPECT_EQ(dialog.windowTitle(), "trip* - Velora 1.0.0");

    // Cancel: Open and Exit leave everything as it is.
    saveAnswer_ = SaveAnswer::Cancel;
    chooser_.projectToOpen = QString::fromStdString((folder_ / "trip.velora").string());
    // Answered with Cancel, Open asks once and reads nothing, so the music stays cleared.
    dialog.Controls().openProject->click();
    EXPECT_EQ(saveQuestions_, 1);
    EXPECT_EQ(dialog.MusicPath(), "");
    dialog.Controls().exit->click();
    EXPECT_EQ(saveQuestions_, 2);
    // Exit answered with Cancel leaves the window open, not Accepted, with the change still
    // unsaved.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.ProjectModified());

    // Discard: Open reads the file as it was saved.
    saveAnswer_ = SaveAnswer::Discard;
    // Discard lets Open go on, so the file brings back its music and the title loses its mark.
    dialog.Controls().openProject->click();
    EXPECT_EQ(saveQuestions_, 3);
    EXPECT_EQ(dialog.MusicPath(), (folder_ / "waves.mp3").string());
    EXPECT_EQ(dialog.windowTitle(), "trip - Velora 1.0.0");

    // Save: the change is written, then the window ends.
    dialog.Controls().musicClear->click();
    saveAnswer_ = SaveAnswer::Save;
    // Answered with Save, Exit first writes the cleared music to trip.velora, then ends the window
    // as Accepted.
    dialog.Controls().exit->click();
    EXPECT_EQ(saveQuestions_, 4);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    std::ifstream in(folder_ / "trip.velora");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(text.find("#velora music="), std::string::npos) << text;
}

TEST_F(WindowProjectTest, TheLastProjectOpensAgainAtTheNextStart) {
    {
        CVeloraDlg dialog(Environment());
        FillTheShow(dialog);
        chooser_.projectToSave = QString::fromStdString((folder_ / "again.velora").string());
        // On an untitled project Save Project asks for a name, here taken from projectToSave.
        ASSERT_TRUE(dialog.OnSaveProject());
        dialog.Controls().exit->click();
        // Nothing changed after saving, so Exit ends without asking.
        EXPECT_EQ(saveQuestions_, 0);
    }
    // Exit stores the project's full path under LastProject in the option file.
    EXPECT_NE(OptionFileText().find("LastProject=" + (folder_ / "again.velora").string()), std::string::npos)
        << OptionFileText();
    // The options are read again from the file, so the next window starts from what Exit stored.
    ReadTestOptions();
    CVeloraDlg dialog(Environment());
    // The window opens the last project while it is being built, before it is shown, with its
    // three rows and its name in the title.
    EXPECT_EQ(dialog.ProjectPath(), (folder_ / "again.velora").string());
    EXPECT_EQ(dialog.Controls().slideList->GetRowCount(All), 3);
    EXPECT_EQ(dialog.windowTitle(), "again - Velora 1.0.0");

    // A project that is gone is not missed: the window starts untitled.
    fs::remove(folder_ / "again.velora");
    // LastProject still names the removed file; the new window finds it gone, starts empty and
    // shows no message.
    ReadTestOptions();
    CVeloraDlg next(Environment());
    EXPECT_EQ(next.ProjectPath(), "");
    EXPECT_EQ(next.Controls().slideList->GetRowCount(All), 0);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(WindowProjectTest, AProjectThatCannotBeReadChangesNothingAndSaysWhy) {
    CVeloraDlg dialog(Environment());
    // One row is added first so the test can see that a failed open keeps it.
    chooser_.pictures = {Picture("a.png", Qt::red)};
    dialog.OnAdd();
    const std::string broken = (folder_ / "broken.velora").string();
    std::ofstream(broken) << "#velora project=1\na.png\tfour\n";
    chooser_.projectToOpen = QString::fromStdString(broken);
    dialog.OnOpenProject();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].text.contains("line 2")) << messages_[0].text.toStdString();
    EXPECT_EQ(dialog.Controls().slideList->GetRowCount(All), 1);
    EXPECT_EQ(dialog.ProjectPath(), "");
}

TEST_F(WindowProjectTest, TransitionAndMotionChosenForTwoRowsAreSavedAndOpenedAgain) {
    const fs::path file = folder_ / "moving.velora";
    {
        CVeloraDlg dialog(Environment());
        FillTheShow(dialog);
        CReportCtrl& list = *dialog.Controls().slideList;
        // New rows take the cycle and stand still.
        for (int row = 0; row < 3; ++row) {
            // Rows made by Add get Cycle in column 4 and None in column 5.
            EXPECT_EQ(list.GetCellText(row, 4), "Cycle");
            EXPECT_EQ(list.GetCellText(row, 5), "None");
        }
        // Rows 0 and 2 are selected, leaving row 1 to show what an unselected row keeps.
        list.clearSelection();
        list.SetRowStates(0, Selected);
        list.SetRowStates(2, Selected);
        bool seen = false;
        QStringList offered;
        AnswerNextModal<CSlideSetDlg>(
            [&offered](CSlideSetDlg& settings) {
                // The offered transitions are copied out before the dialog closes, for the checks
                // after it.
                offered = testing::Entries(settings.TransitionBox());
                settings.TransitionBox()->setCurrentText("Dissolve");
                settings.MotionBox()->setCurrentText("Zoom in");
                settings.accept();
            },
            &seen);
        dialog.OnSettings();
        ASSERT_TRUE(seen);
        // The program's own transition scripts are offered after the cycle.
        ASSERT_FALSE(offered.isEmpty());
        EXPECT_EQ(offered.front(), "Cycle");
        EXPECT_TRUE(offered.contains("Dissolve")) << offered.join(',').toStdString();
        // Per row: transition, motion, exposition and subtitle; rows 0 and 2 take the dialog's two
        // choices and keep their own values otherwise, while row 1 keeps all it had.
        const char* expected[][4] = {{"Dissolve", "Zoom in", "4", kSubtitles[0]},
                                     {"Cycle", "None", "7", kSubtitles[1]},
                                     {"Dissolve", "Zoom in", "4", kSubtitles[2]}};
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(list.GetCellText(row, 4), expected[row][0]) << row;
            EXPECT_EQ(list.GetCellText(row, 5), expected[row][1]) << row;
            EXPECT_EQ(list.GetCellText(row, 1), expected[row][2]) << row;   // other fields left alone
            EXPECT_EQ(list.GetCellText(row, 3), QString::fromUtf8(expected[row][3])) << row;
        }
        chooser_.projectToSave = QString::fromStdString(file.string());
        ASSERT_TRUE(dialog.OnSaveProjectAs());
    }
    std::ifstream in(file);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Transition and motion are the last two fields of a row's line, each after a tab, before the
    // newline.
    EXPECT_NE(text.find("\tDissolve\tZoom in\n"), std::string::npos) << text;

    // A window that is never shown can still open the file, and row 1 keeps the cycle with no
    // motion.
    CVeloraDlg opened(Environment());
    chooser_.projectToOpen = QString::fromStdString(file.string());
    opened.OnOpenProject();
    const CReportCtrl& list = *opened.Controls().slideList;
    ASSERT_EQ(list.GetRowCount(All), 3);
    EXPECT_EQ(list.GetCellText(0, 4), "Dissolve");
    EXPECT_EQ(list.GetCellText(0, 5), "Zoom in");
    EXPECT_EQ(list.GetCellText(1, 4), "Cycle");
    EXPECT_EQ(list.GetCellText(1, 5), "None");
}

}  // namespace
}  // namespace velora
