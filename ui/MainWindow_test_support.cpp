/*
 * Gives each main-window test a fresh folder and its own options, and builds an environment whose
 * callbacks record every message, question and shell target in the fixture. It also provides
 * helpers for test pictures, the option file text and the drop-down lists.
 */
#include "ui/MainWindow_test_support.h"

#include <QComboBox>
#include <QImage>

#include <fstream>
#include <iterator>

#include "settings/Options.h"

namespace velora::testing {

void MainWindowTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // One folder per test, named suite.test; it is emptied and recreated, so files from an earlier
    // run cannot affect this one.
    folder_ = fs::path(VELORA_TEST_TMP) / "main_window" / (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    optionFile_ = folder_ / "option.ini";
    ReadTestOptions();
}

void MainWindowTest::ReadTestOptions() {
    const std::string options = folder_.string() + "/";
    ReadOptions(SettingsLocation{options, options});
}

DialogEnvironment MainWindowTest::Environment() {
    DialogEnvironment environment;
    environment.programFolder = std::string(VELORA_BIN_DIR) + "/";
    environment.chooser = &chooser_;
    environment.showMessage = [this](const QString& text, const QString& caption, MessageIcon icon) {
        messages_.push_back({text, caption, icon});
    };
    environment.askToSave = [this](const QString&) {
        ++saveQuestions_;
        return saveAnswer_;
    };
    environment.askYesNo = [this](const QString& question) {
        questions_.push_back(question);
        return answerYes_;
    };
    environment.worker.timeouts = &timeouts_;
    environment.worker.shutdown = &shutdown_;
    environment.worker.shellOpen = [this](const std::string& target) {
        opened_.push_back(target);
        // Every target counts as opened: 33 is above 32, which is a success result and has no
        // message.
        return 33;
    };
    environment.worker.player = &player_;
    return environment;
}

QString MainWindowTest::Picture(const std::string& name, const QColor& color, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    const QString path = QString::fromStdString((folder_ / name).string());
    // EXPECT rather than ASSERT, so the test goes on and the path is returned even when saving
    // fails.
    EXPECT_TRUE(image.save(path));
    return path;
}

std::string MainWindowTest::OptionFileText() const {
    std::ifstream in(optionFile_);
    // Reads the whole file; if it does not exist the stream fails and the result is an empty
    // string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Pick(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not raise activated, which Qt emits only for a user's choice, so
    // the signal is raised by hand to act like the user.
    emit combo->activated(index);
}

QStringList Entries(const QComboBox* combo) {
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
    return entries;
}

}  // namespace velora::testing
