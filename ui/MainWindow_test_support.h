// Stand-ins for what the main window asks of the outside (file dialogs, message boxes, the
// display timeouts, the shutdown, the shell and the player) and a fixture with its own folder
// and its own option file, shared by the main window's tests.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QTimer>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "platform/Shutdown.h"
#include "platform/SystemTimeouts.h"
#include "ui/CVeloraDlg.h"

class QComboBox;

namespace velora::testing {

namespace fs = std::filesystem;

class ScriptedChooser : public FileChooser {
public:
    QStringList ChoosePictures(QWidget*, const QString& filter) override {
        pictureFilter = filter;
        return pictures;
    }
    QString ChooseMusic(QWidget*, const QString& filter) override {
        musicFilter = filter;
        return music;
    }
    QString ChooseFolder(QWidget*, const QString& title, const QString& start) override {
        folderTitle = title;
        folderStart = start;
        return folder;
    }

    QString ChooseProjectToOpen(QWidget*, const QString& start) override {
        projectStart = start;
        return projectToOpen;
    }
    QString ChooseProjectToSave(QWidget*, const QString& start) override {
        projectStart = start;
        ++saveDialogs;
        return projectToSave;
    }

    QStringList pictures;   // what the next Add "chooses"
    QString projectToOpen, projectToSave, projectStart;
    int saveDialogs = 0;
    QString music;
    QString folder;
    QString pictureFilter, musicFilter, folderTitle, folderStart;
};

struct ShownMessage {
    QString text;
    QString caption;
    MessageIcon icon;
};

class NoTimeouts : public platform::SystemTimeouts {
public:
    bool Has(platform::TimeoutKind) override { return false; }
    int32_t Read(platform::TimeoutKind) override { return 0; }
    void Write(platform::TimeoutKind, int32_t) override {}
};

class CountingShutdown : public platform::SystemShutdown {
public:
    bool RequestShutdown() override { return ++requests > 0; }
    int requests = 0;
};

// Records what would have been started and returns at once, as a player closed right away.
class RecordingRunner : public platform::ProcessRunner {
public:
    platform::ProcessOutcome RunAndWait(const platform::ProcessRequest& request) override {
        std::lock_guard guard(lock);
        requests.push_back(request);
        return {true, 0};
    }
    std::vector<platform::ProcessRequest> Requests() {
        std::lock_guard guard(lock);
        return requests;
    }
    std::mutex lock;
    std::vector<platform::ProcessRequest> requests;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;

    // The window's environment: every outside piece replaced; the program folder is the
    // build's program folder, where the conversion core lives.
    DialogEnvironment Environment();
    // Reads the options from this test's folder (so each test starts from its own option.ini).
    void ReadTestOptions();
    // A picture of one colour, written as a PNG into the test folder.
    QString Picture(const std::string& name, const QColor& color, int width = 320, int height = 240);
    std::string OptionFileText() const;

    fs::path folder_;
    fs::path optionFile_;
    ScriptedChooser chooser_;
    std::vector<ShownMessage> messages_;   // written on the GUI thread only
    int saveQuestions_ = 0;                 // "save the changes?" asked
    SaveAnswer saveAnswer_ = SaveAnswer::Discard;
    std::vector<QString> questions_;       // yes/no questions asked, on the GUI thread
    bool answerYes_ = false;               // the answer to each of them
    std::vector<std::string> opened_;      // shell "open" targets
    NoTimeouts timeouts_;
    CountingShutdown shutdown_;
    RecordingRunner player_;
};

// A user's pick in a drop-down list: the entry is selected and `activated` is raised.
void Pick(QComboBox* combo, int index);
// The entries of a drop-down list.
QStringList Entries(const QComboBox* combo);

// Runs `answer` on the next modal dialog of type T that opens (it must end the dialog) and sets
// *seen. Gives up after a few seconds; deleting the returned timer gives up at once.
template <typename T, typename Answer>
QTimer* AnswerNextModal(Answer answer, bool* seen) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer, seen] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog && ++*tries < 500) return;
        timer->stop();
        timer->deleteLater();
        if (!dialog) return;
        *seen = true;
        answer(*dialog);
    });
    timer->start(10);
    return timer;
}

}  // namespace velora::testing
