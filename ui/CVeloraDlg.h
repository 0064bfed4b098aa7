// The main window: the slide list, the music and output folder, the output format with its
// video and audio options, the progress bar, the finishing check boxes and the commands.
// It owns the make job, the encoder and the `busy`/`stage` flags it shares with the workers.
//
// The window only shows and forwards: the option lists and their rules are OptionModel's,
// the job is built by BuildMakeJob, and the making and preview run on the workers of job/.
#pragma once

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "COMMON/CEncoderCntl.h"
#include "settings/Options.h"
#include "job/CoreComplaints.h"
#include "job/MakingProgress.h"
#include "model/MakeJob.h"
#include "job/MakingWindow.h"
#include "job/WorkerContext.h"
#include "ui/FileChooser.h"
#include "ui/MainDialogLayout.h"
#include "model/OptionModel.h"

namespace velora {

class CImageList;
class QtWorkerWindow;
struct Project;

// What the user answers when unsaved changes would be lost.
enum class SaveAnswer { Save, Discard, Cancel };

// What the window needs from outside; tests replace any of it. Null or empty means the real one.
struct DialogEnvironment {
    std::string programFolder;                    // ends in '/'; empty: the executable's folder
    FileChooser* chooser = nullptr;               // the file and folder dialogs
    // Message boxes owned by the window, the workers' included; returns when answered.
    std::function<void(const QString& text, const QString& caption, MessageIcon icon)> showMessage;
    // "Save the changes?" before unsaved changes would be lost; null: a message box asks.
    std::function<SaveAnswer(const QString& text)> askToSave;
    // A yes/no question owned by the window; true for yes.
    std::function<bool(const QString& question)> askYesNo;
    platform::ProcessRunner* processes = nullptr;  // runs the conversion core
    WorkerPlatform worker;                         // timeouts, shutdown, shell open, player
};

// The pictures the Add command offers first, as a classic filter text.
extern const char* const kPictureFilter;
extern const char* const kMusicFilter;
constexpr const char* kUnsupportedImageText = "There is a unsupported image file.";
// Followed by the refused files, one a line.
constexpr const char* kUnreadablePicturesText = "These files are not pictures that can be read; they were not added:";
constexpr const char* kUnsavedChangesText = "The project has unsaved changes. Save them first?";
constexpr const char* kUntitledProjectName = "Untitled";
constexpr const char* kNoSlidesText = "There are no slides yet. Add pictures to the list first.";
constexpr const char* kRestartProblemText = "We encounter a problem! Please restart it to try again.";
constexpr const char* kSelectOutputFolderTitle = "Select output folder";
constexpr const char* kStopMakingQuestion = "Stop making the slideshow?";
constexpr const char* kStopCaption = "Stop";
constexpr int kThumbnailWidth = 60;
constexpr int kThumbnailHeight = 45;

class CVeloraDlg : public QDialog {
    Q_OBJECT
public:
    // Initialises every control from the process-wide options (read them first).
    explicit CVeloraDlg(DialogEnvironment environment = {}, QWidget* parent = nullptr);
    // Waits for a worker that is still finishing, so it never outlives the window.
    ~CVeloraDlg() override;

    const MainDialogControls& Controls() const { return controls_; }
    const OptionModel& Model() const { return model_; }
    int FormatFamily() const { return model_.FormatFamily(); }
    int Busy() const { return busy_; }
    int Stage() const { return stage_; }
    const std::string& OutputFolder() const { return outputFolder_; }
    const std::string& MusicPath() const { return musicPath_; }
    // The open project's file; empty before one was opened or saved.
    const std::string& ProjectPath() const { return projectPath_; }
    // Whether the show differs from the project as last opened or saved.
    bool ProjectModified() const;
    // True from the start of a making or preview until its worker thread has ended.
    bool WorkerActive() const { return stage_ != kStageIdle || workerAlive_; }
    // For tests that play a worker's part.
    void SetStageForTesting(int stage) { stage_ = stage; }
    void SetBusyForTesting(int busy) { busy_ = busy; }

    // The commands, as the buttons, menus and list notifications run them.
    void OnAdd();
    // Adds rows exactly as the Add command does for the paths its dialog returned.
    void AddPictures(const QStringList& paths);
    void OnRemove();
    void OnClear();
    void OnUp();
    void OnDown();
    void OnSettings();
    void OnChooseMusic();
    void OnClearMusic();
    void OnChooseOutputFolder();
    void OnFamilyChanged(int index);
    void OnVideoCodecChanged(int index);
    void OnAudioCodecChanged(int index);
    void OnVolumeReleased();
    // Make, or while a making or preview runs (the button then says "Stop"), Stop.
    void OnMake();
    void OnPreview();
    // Ends the making or preview under way: the conversion core (or the preview's player) is
    // stopped and the worker cleans up; the controls come back when it has ended.
    void OnStop();
    void OnExit();
    // The project commands; Open asks to save unsaved changes first. Save without a file runs
    // Save As. The saves return whether the project was written.
    void OnOpenProject();
    bool OnSaveProject();
    bool OnSaveProjectAs();
    // Replaces the show with the project in path; false (with a message) when it cannot be read.
    bool OpenProject(const std::string& path);
    void OnAbout();
    void ShowListMenu(const QPoint& globalPosition);
    void ShowHelpMenu(const QPoint& globalPosition);
    void OnHelpCommand(int command);

    // A message box owned by the window (the environment's replacement when there is one).
    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon);
    bool AskYesNo(const QString& question);

    // Blocks until a worker thread has ended, processing the GUI thread's events meanwhile
    // (the worker may be waiting for an answer from it). Returns at once when none runs.
    void WaitForWorker();

    // Escape, and Enter outside a button, end the window without saving the options. While a
    // making or preview runs, Escape asks whether to stop it; yes stops it and then ends the
    // window, and Enter does nothing.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class GuiSide;

    void InitDialog();
    void ConnectCommands();
    void ShowOptionLists();
    void ShowVolume();
    void SelectFromUser(OptionList list, int index);
    void EnableEditingControls(bool enable);
    bool BuildJob();
    void StartWorker(int (*run)(WorkerContext&));
    // On the GUI thread once a worker thread has ended: the window closes when that was asked.
    void OnWorkerEnded();
    // Asks whether to stop the making; on yes stops it and remembers how to end the window.
    enum class EndAfterWorker { Nothing, Exit, Reject };
    void AskToStopAndEnd(EndAfterWorker end);
    std::string HelpFilePath() const;
    int ShellOpen(const std::string& target) const;
    FileChooser& Chooser();
    Project CurrentProject() const;
    std::string ProjectText() const;
    bool SaveProjectTo(const std::string& path);
    // Asks about unsaved changes; false when the user cancelled (or the save failed).
    bool MaybeSaveChanges();
    void ShowProjectState();

    DialogEnvironment environment_;
    MainDialogControls controls_;
    OptionModel model_;
    GeneralOptions options_{};
    SlideShowOptions slideShowOptions_{};
    std::shared_ptr<CImageList> thumbnails_;
    std::string musicPath_;
    std::string outputFolder_;
    std::string projectPath_;
    std::string savedProjectText_;   // the project as last opened or saved
    std::vector<std::string> unknownHeaderLines_;   // kept for the next save

    MakeJob job_{};
    CoreComplaints coreRuns_{platform::SystemProcesses()};
    CEncoderCntl encoder_;
    std::atomic<int> busy_{0};
    std::atomic<int> stage_{kStageIdle};
    std::atomic<bool> workerAlive_{false};
    MakingProgress progress_;
    EndAfterWorker endAfterWorker_ = EndAfterWorker::Nothing;
    QString makeCaption_;
    std::unique_ptr<GuiSide> guiSide_;
    std::unique_ptr<QtWorkerWindow> workerWindow_;
    std::unique_ptr<WorkerContext> workerContext_;
    std::thread worker_;
    FileChooser defaultChooser_;
};

// The folder the user chose, as the window stores it: with one trailing separator.
std::string WithTrailingSeparator(std::string folder);

// A thumbnail of width × height with the picture fitted inside and centred; a null pixmap when
// the picture cannot be read.
QPixmap MakeThumbnail(const QString& path, int width, int height);

}  // namespace velora
