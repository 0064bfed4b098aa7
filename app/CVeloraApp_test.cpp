// The application from start-up to exit around a window the test drives: the options come from
// the program folder and go back there, the debug log starts empty on every run, and nothing
// runs once the window has closed.
#include "app/CVeloraApp.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "COMMON/DebugLog.h"
#include "ui/MainDialogLayout.h"

namespace velora {
namespace {

namespace fs = std::filesystem;

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(VELORA_TEST_TMP) / "window_app" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }

    // One run of the program, with `drive` working the window; returns the exit code.
    int Run(std::function<void(CVeloraDlg&)> drive) {
        AppEnvironment environment;
        environment.programFolder = folder_.string();   // without its separator on purpose
        environment.whenShown = std::move(drive);
        CVeloraApp app(environment);
        EXPECT_FALSE(app.InitInstance());
        lastResult_ = app.DialogResult();
        lastFolder_ = app.ProgramFolder();
        return app.ExitInstance();
    }

    std::string FileText(const std::string& name) const {
        std::ifstream in(folder_ / name);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path folder_;
    int lastResult_ = -1;
    std::string lastFolder_;
};

TEST_F(ApplicationTest, ExitSavesTheChoicesBesideTheProgramAndTheNextStartShowsThem) {
    EXPECT_EQ(Run([](CVeloraDlg& dialog) {
                  const MainDialogControls& c = dialog.Controls();
                  c.List(OptionList::Family)->setCurrentIndex(6);
                  emit c.List(OptionList::Family)->activated(6);
                  c.openOutputFolder->setChecked(false);
                  c.exit->click();
              }),
              0);
    EXPECT_EQ(lastResult_, QDialog::Accepted);
    EXPECT_EQ(lastFolder_, folder_.string() + "/");
    std::string folder;
    EXPECT_EQ(GetProgramFolder(&folder), 1);
    EXPECT_EQ(folder, folder_.string() + "/");
    EXPECT_EQ(GetProgramFolder(nullptr), 0);
    const std::string options = FileText("option.ini");
    EXPECT_NE(options.find("OutFMT=6"), std::string::npos) << options;
    EXPECT_NE(options.find("AutoOpen=0"), std::string::npos) << options;

    QString family;
    bool openChecked = true;
    Run([&](CVeloraDlg& dialog) {
        family = dialog.Controls().List(OptionList::Family)->currentText();
        openChecked = dialog.Controls().openOutputFolder->isChecked();
        dialog.reject();   // Escape: ends without saving
    });
    EXPECT_EQ(lastResult_, QDialog::Rejected);
    EXPECT_EQ(family, "QuickTime Player");
    EXPECT_FALSE(openChecked);
}

TEST_F(ApplicationTest, EveryStartEmptiesTheDebugLog) {
    Run([](CVeloraDlg& dialog) {
        DebugLogWrite("first run 100%\n");
        dialog.reject();
    });
    EXPECT_NE(FileText(kDebugLogName).find("first run 100%"), std::string::npos);
    Run([](CVeloraDlg& dialog) {
        DebugLogWrite("second run\n");
        dialog.reject();
    });
    const std::string log = FileText(kDebugLogName);
    EXPECT_EQ(log.find("first run"), std::string::npos) << log;
    EXPECT_NE(log.find("second run"), std::string::npos) << log;
}

}  // namespace
}  // namespace velora
