/*
 * Runs the main slide-show window: a list of picture rows with thumbnails, option lists mirrored
 * from model_, a volume slider, music and output-folder fields, and project open and save with an
 * unsaved mark in the title. Making and preview run on one background thread started by
 * StartWorker; the worker reaches the window through GuiSide and QtWorkerWindow, and queues
 * OnWorkerEnded onto the GUI thread when it is done. While it runs the editing controls are
 * disabled and Make becomes Stop; closing asks to stop and records in endAfterWorker_ what to do
 * once the worker has ended. The title's unsaved mark comes from comparing ProjectText() with
 * savedProjectText_.
 */
#include "ui/CVeloraDlg.h"

#include "ui/ShowStyleBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QThread>

#include <exception>
#include <filesystem>
#include <map>
#include <new>
#include <optional>

#include "model/ProjectFile.h"
#include "model/BuildMakeJob.h"
#include "model/NamedChoices.h"
#include "job/MakingWorker.h"
#include "job/PreviewWorker.h"
#include "platform/Paths.h"
#include "platform/ThreadPriority.h"
#include "ui/AboutDlg.h"
#include "ui/AppIcon.h"
#include "model/JobChoices.h"
#include "ui/CReportCtrl.h"
#include "ui/CSlideSetDlg.h"
#include "ui/CTextProgressCtrl.h"
#include "ui/QtWorkerWindow.h"
#include "ui/SiteAddresses.h"
#include "ui/SlideColumns.h"
#include "model/SlideMotion.h"
#include "model/TransitionChoices.h"

namespace velora {

// Pairs of label and pattern separated by bars, ended by a double bar; both filters go to the
// chooser unchanged.
const char* const kPictureFilter =
    "All Files (*.*)|*.*|JPG (*.jpg) | *.jpg|PNG (*.png) | *.png|BMP (*.bmp) | *.bmp|Tiff (*.tif) | *.tif||";
const char* const kMusicFilter = "All Files (*.*)|*.*|MP3 (*.mp3) | *.mp3|WMA (*.wma) | *.wma||";

namespace {

// Cell texts written into every row added from the Add command or a drop.
constexpr const char* kNewRowExposition = "4";
constexpr const char* kNewRowTransition = "1";
constexpr const char* kHelpFileName = "help_slideshow";

// The web pages behind the help menu's entries.
struct HelpPage {
    int command;
    const char* address;
};
// OnHelpCommand scans this table for the command; the help-file command is handled before the
// table and is not in it.
constexpr HelpPage kHelpPages[] = {
    {kCmdProduction, kProductPage},
    {kCmdManual, kManualPage},
    {kCmdFaq, kFaqPage},
};

constexpr const char* kStopButtonText = "Stop";

// Keeps only URLs that name existing local regular files; a null mime object, one without URLs, or
// only folders or remote URLs give an empty list, which the drag filter treats as a refusal.
QStringList LocalFiles(const QMimeData* mime) {
    QStringList files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile()) files << url.toLocalFile();
    return files;
}

}  // namespace

// The window as the workers need it, answered on the GUI thread.
class CVeloraDlg::GuiSide : public MakingWindow {
public:
    // The dialog owns this object through guiSide_, and each call is passed on to the dialog's own
    // controls or methods.
    explicit GuiSide(CVeloraDlg& dialog) : dialog_(dialog) {}
    void EnableEditingControls(bool enable) override { dialog_.EnableEditingControls(enable); }
    bool OpenOutputFolderChecked() override { return dialog_.controls_.openOutputFolder->isChecked(); }
    bool ShutdownChecked() override { return dialog_.controls_.shutdown->isChecked(); }
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override {
        // A failed making says which picture or music file the conversion core refused, and why.
        std::string shown = text;
        // Only an error message gets the core's first report added, and only when there is one;
        // warnings below are added to every message.
        if (icon == MessageIcon::Error && !dialog_.coreRuns_.First().empty())
            shown += "\n\nThe conversion core reported: " + dialog_.coreRuns_.First();
        // A picture shown only in part is named in the result, whatever the result.
        for (const std::string& warning : dialog_.coreRuns_.Warnings()) shown += "\n\nThe conversion core warned: " + warning;
        dialog_.ShowMessage(QString::fromStdString(shown), QString::fromStdString(caption), icon);
    }
    // Goes through CTextProgressCtrl::SetPos, so the bar paints only when its length in pixels
    // changes.
    void SetProgressPosition(int position) override { dialog_.controls_.progress->SetPos(position); }
    void SetProgressText(const std::string& text) override {
        dialog_.controls_.progress->SetWindowText(QString::fromStdString(text));
    }

private:
    CVeloraDlg& dialog_;
};

// Fits the picture inside width by height, keeping its aspect, centred on white; for example
// 4000×1000 into 100×80 becomes 100×25 drawn 27 pixels down. An unreadable file gives a null
// pixmap, which the callers take as "cannot read".
QPixmap MakeThumbnail(const QString& path, int width, int height) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Decoding straight to the small size lets JPEG pictures skip most of their pixels.
    if (full.isValid()) reader.setScaledSize(full.scaled(width, height, Qt::KeepAspectRatio).expandedTo({1, 1}));
    const QImage picture = reader.read();
    if (picture.isNull()) return {};
    // Scales again after reading, which also covers a picture whose size could not be known before
    // decoding and was read at full size.
    const QImage fitted = picture.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap thumbnail(width, height);
    thumbnail.fill(Qt::white);
    QPainter painter(&thumbnail);
    painter.drawImage((width - fitted.width()) / 2, (height - fitted.height()) / 2, fitted);
    return thumbnail;
}

// Order matters: guiSide_ must exist before workerWindow_, which takes it, and controls_ before
// InitDialog, which fills them. Signals raised while InitDialog sets values reach no handler yet,
// because ConnectCommands runs after it.
CVeloraDlg::CVeloraDlg(DialogEnvironment environment, QWidget* parent)
    : QDialog(parent), environment_(std::move(environment)) {
    // Without a program folder from the caller, the application's own folder is used, with a
    // trailing separator so file names can be appended directly.
    if (environment_.programFolder.empty())
        environment_.programFolder = platform::WithTrailingSeparator(QCoreApplication::applicationDirPath().toStdString());
    guiSide_ = std::make_unique<GuiSide>(*this);
    workerWindow_ = std::make_unique<QtWorkerWindow>(*this, *guiSide_);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    controls_ = BuildMainDialog(*this);
    // A fixed-size window, as large as its contents ask.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    InitDialog();
    ConnectCommands();
}

CVeloraDlg::~CVeloraDlg() {
    // The worker thread is waited for and joined before the job's slides are released.
    WaitForWorker();
    ReleaseSlides(job_);
}

void CVeloraDlg::InitDialog() {
    setWindowIcon(ApplicationIcon());

    CopyGeneralOptions(&options_);
    CopySlideShowOptions(&slideShowOptions_);

    // The image list is shared with the slide list; OpenProject replaces both together to drop old
    // thumbnails.
    thumbnails_ = std::make_shared<CImageList>(QSize(kThumbnailWidth, kThumbnailHeight));
    controls_.slideList->SetColumns(kSlideColumns);
    controls_.slideList->SetRowImageList(thumbnails_);
    controls_.slideList->SetGridLines(true);

    controls_.outputFolder->setText(QString::fromUtf8(options_.outputFolder));
    setWindowTitle(QString::fromUtf8(options_.productName) + ' ' + QString::fromUtf8(options_.version));
    // Only a stored value of exactly 1 checks these boxes.
    controls_.openOutputFolder->setChecked(options_.autoOpen == 1);
    controls_.shutdown->setChecked(options_.autoShutDown == 1);

    // The saved choices as they were; no family default or codec rule runs at start-up.
    model_.Restore(slideShowOptions_);
    ShowStyleOptions showStyle{};
    CopyShowStyleOptions(&showStyle);
    controls_.showStyle->Restore(showStyle);
    ShowOptionLists();
    ShowVolume();

    outputFolder_ = controls_.outputFolder->text().toStdString();

    makeCaption_ = controls_.make->text();
    // The conversion core's reports reach the bar through the making's progress.
    // The untitled show as it starts; the project the user last had open replaces it.
    savedProjectText_ = ProjectText();
    const std::string lastProject = LastProjectPath();
    std::error_code missing;
    // The error_code overload keeps a missing or unreachable last project from throwing; the
    // window then simply starts untitled.
    if (!lastProject.empty() && std::filesystem::is_regular_file(lastProject, missing)) OpenProject(lastProject);
    ShowProjectState();

    // Any core setting other than 1 becomes 0; the making progress callback is handed progress_
    // alongside it.
    EncoderInit init{options_.core == 1 ? 1 : 0, MakingProgress::Callback, &progress_, 0, {}};
    CopyField(init.programFolder, environment_.programFolder.c_str());
    // Injected processes take the place of the system ones, and they are in place before the
    // encoder is created with coreRuns_.
    coreRuns_.Use(environment_.processes ? *environment_.processes : platform::SystemProcesses());
    encoder_.CreateEncoder(&init, coreRuns_);
}

void CVeloraDlg::ConnectCommands() {
    const MainDialogControls& c = controls_;
    connect(c.add, &QPushButton::clicked, this, &CVeloraDlg::OnAdd);
    connect(c.remove, &QPushButton::clicked, this, &CVeloraDlg::OnRemove);
    connect(c.clear, &QPushButton::clicked, this, &CVeloraDlg::OnClear);
    connect(c.up, &QPushButton::clicked, this, &CVeloraDlg::OnUp);
    connect(c.down, &QPushButton::clicked, this, &CVeloraDlg::OnDown);
    connect(c.settings, &QPushButton::clicked, this, &CVeloraDlg::OnSettings);
    connect(c.musicBrowse, &QPushButton::clicked, this, &CVeloraDlg::OnChooseMusic);
    connect(c.musicClear, &QPushButton::clicked, this, &CVeloraDlg::OnClearMusic);
    connect(c.outputBrowse, &QPushButton::clicked, this, &CVeloraDlg::OnChooseOutputFolder);
    connect(c.make, &QPushButton::clicked, this, &CVeloraDlg::OnMake);
    connect(c.preview, &QPushButton::clicked, this, &CVeloraDlg::OnPreview);
    connect(c.exit, &QPushButton::clicked, this, &CVeloraDlg::OnExit);
    connect(c.about, &QPushButton::clicked, this, &CVeloraDlg::OnAbout);
    connect(c.openProject, &QPushButton::clicked, this, &CVeloraDlg::OnOpenProject);
    connect(c.saveProject, &QPushButton::clicked, this, &CVeloraDlg::OnSaveProject);
    connect(c.saveProjectAs, &QPushButton::clicked, this, &CVeloraDlg::OnSaveProjectAs);
    const std::pair<QKeySequence, QPushButton*> projectKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), c.openProject},
        {QKeySequence(Qt::CTRL | Qt::Key_S), c.saveProject},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), c.saveProjectAs},
    };
    // Each shortcut clicks its button only while the button is enabled, so the keys follow the
    // same disabling as the buttons while a worker runs.
    for (const auto& [keys, button] : projectKeys) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [button] {
            if (button->isEnabled()) button->click();
        });
    }
    // Whatever changes the show may change the title's unsaved mark.
    QAbstractItemModel* rows = c.slideList->model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, &CVeloraDlg::ShowProjectState);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &CVeloraDlg::ShowProjectState);
    connect(rows, &QAbstractItemModel::rowsMoved, this, &CVeloraDlg::ShowProjectState);
    connect(rows, &QAbstractItemModel::dataChanged, this, &CVeloraDlg::ShowProjectState);
    connect(rows, &QAbstractItemModel::layoutChanged, this, &CVeloraDlg::ShowProjectState);
    connect(c.musicPath, &QLineEdit::textChanged, this, &CVeloraDlg::ShowProjectState);
    connect(c.help, &QPushButton::clicked, this, [this] { ShowHelpMenu(QCursor::pos()); });
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey, &QShortcut::activated, this, [this] { ShowHelpMenu(QCursor::pos()); });

    // The list's context menu runs the same commands as the buttons beside the list.
    const std::pair<int, void (CVeloraDlg::*)()> listCommands[] = {
        {kCmdAdd, &CVeloraDlg::OnAdd},     {kCmdRemove, &CVeloraDlg::OnRemove},
        {kCmdSettings, &CVeloraDlg::OnSettings}, {kCmdUp, &CVeloraDlg::OnUp},
        {kCmdDown, &CVeloraDlg::OnDown},   {kCmdClear, &CVeloraDlg::OnClear},
    };
    // The context menu's actions are connected to the same slots as the buttons, so both paths
    // behave alike.
    for (const auto& [id, command] : listCommands)
        connect(MenuCommand(*c.listMenu, id), &QAction::triggered, this, command);
    for (int id : {kCmdProduction, kCmdManual, kCmdFaq, kCmdHelpFile})
        connect(MenuCommand(*c.helpMenu, id), &QAction::triggered, this, [this, id] { OnHelpCommand(id); });
    connect(MenuCommand(*c.helpMenu, kCmdAbout), &QAction::triggered, this, &CVeloraDlg::OnAbout);

    CReportCtrl* list = c.slideList;
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& at) { ShowListMenu(list->viewport()->mapToGlobal(at)); });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { OnSettings(); });
    connect(list->header(), &QHeaderView::sectionDoubleClicked, this, [this] { OnSettings(); });
    // Delete removes the selected slides, as the Remove button does.
    auto* deleteKey = new QShortcut(QKeySequence::Delete, list, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] {
        if (controls_.remove->isEnabled()) OnRemove();
    });
    list->setAcceptDrops(true);
    // The viewport, not the list, receives drag and drop events; eventFilter below handles them.
    list->viewport()->installEventFilter(this);

    // `activated` comes only from the user, never from a selection set in code.
    connect(c.List(OptionList::Family), &QComboBox::activated, this, &CVeloraDlg::OnFamilyChanged);
    connect(c.List(OptionList::VideoCodec), &QComboBox::activated, this, &CVeloraDlg::OnVideoCodecChanged);
    connect(c.List(OptionList::AudioCodec), &QComboBox::activated, this, &CVeloraDlg::OnAudioCodecChanged);
    // The three lists handled above have their own slots; every other list goes through
    // SelectFromUser.
    for (OptionList list : kAllOptionLists) {
        if (list == OptionList::Family || list == OptionList::VideoCodec || list == OptionList::AudioCodec) continue;
        connect(c.List(list), &QComboBox::activated, this, [this, list](int index) { SelectFromUser(list, index); });
    }
    connect(c.volume, &QSlider::sliderReleased, this, &CVeloraDlg::OnVolumeReleased);
    // Keys and clicks beside the handle move the slider without a release.
    connect(c.volume, &QSlider::valueChanged, this, [this] {
        if (!controls_.volume->isSliderDown()) OnVolumeReleased();
    });
}

// Copies the model's state into each combo box. A combo is refilled only when its entries differ
// from the model's, and the selection is set without raising activated, so no handler runs from
// here.
void CVeloraDlg::ShowOptionLists() {
    for (OptionList list : kAllOptionLists) {
        const OptionListState& state = model_.List(list);
        QComboBox* combo = controls_.List(list);
        QStringList entries;
        for (const std::string& entry : state.entries) entries << QString::fromStdString(entry);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
        if (shown != entries) {
            combo->clear();
            combo->addItems(entries);
        }
        combo->setCurrentIndex(state.selected);
        combo->setEnabled(state.enabled);
    }
}

void CVeloraDlg::ShowVolume() {
    // The blocker stops setValue from raising valueChanged, which would otherwise call
    // OnVolumeReleased and write the value straight back to the model.
    QSignalBlocker quiet(controls_.volume);
    controls_.volume->setValue(model_.Volume());
    controls_.volumeLabel->setText(QString::fromStdString(model_.VolumeLabel()));
}

void CVeloraDlg::SelectFromUser(OptionList list, int index) {
    // The model may change other lists too, so all lists are shown again rather than the one
    // picked.
    model_.Pick(list, index);
    // A frame size may take the aspect along.
    ShowOptionLists();
    ShowProjectState();
}

void CVeloraDlg::OnFamilyChanged(int index) {
    model_.SetFamily(index);
    ShowOptionLists();
    ShowVolume();
    ShowProjectState();
}

void CVeloraDlg::OnVideoCodecChanged(int index) {
    model_.SetVideoCodecIndex(index);
    ShowOptionLists();
    ShowProjectState();
}

void CVeloraDlg::OnAudioCodecChanged(int index) {
    model_.SetAudioCodecIndex(index);
    ShowOptionLists();
    ShowProjectState();
}

void CVeloraDlg::OnVolumeReleased() {
    model_.SetVolume(controls_.volume->value());
    controls_.volumeLabel->setText(QString::fromStdString(model_.VolumeLabel()));
    ShowProjectState();
}

// An injected chooser is used when present; otherwise the default one.
FileChooser& CVeloraDlg::Chooser() { return environment_.chooser ? *environment_.chooser : defaultChooser_; }

void CVeloraDlg::OnAdd() {
    QStringList paths;
    try {
        paths = Chooser().ChoosePictures(this, kPictureFilter);
    } catch (const std::bad_alloc&) {
        ShowMessage(kRestartProblemText, kInfoCaption, MessageIcon::Information);
        return;
    }
    AddPictures(paths);
}

void CVeloraDlg::AddPictures(const QStringList& paths) {
    CReportCtrl& list = *controls_.slideList;
    QStringList refused;
    for (const QString& path : paths) {
        QPixmap thumbnail;
        try {
            thumbnail = MakeThumbnail(path, kThumbnailWidth, kThumbnailHeight);
        } catch (const std::exception&) {
            // An exception while making a thumbnail stops the loop; files already added stay, and
            // the rest are skipped without a message.
            break;
        }
        // A file the decoder cannot read would only fail the making later; it is refused now,
        // by name, and the other files are still added.
        if (thumbnail.isNull()) {
            refused << QDir::toNativeSeparators(path);
            continue;
        }
        // Rows are added at the end; a negative row or a list that is still empty stops the loop
        // with an error message.
        const int row = list.InsertRow(list.GetRowCount(All), path);
        if (row < 0 || list.GetRowCount(All) == 0) {
            ShowMessage(kUnsupportedImageText, kErrorCaption, MessageIcon::Error);
            break;
        }
        WriteSlideCells(list, row, SlideRow{{}, kNewRowExposition, kNewRowTransition, {}, kCycleTransition, kNoMotion});
        list.SetCellImage(row, 0, thumbnails_->Add(thumbnail));
        // Selection is cleared before each row is selected, so only the last added row stays
        // selected and in view.
        list.clearSelection();
        list.SetRowStates(row, Selected | Focused);
        list.scrollToItem(list.topLevelItem(row));
    }
    list.viewport()->update();
    if (!refused.isEmpty())
        ShowMessage(QString(kUnreadablePicturesText) + "\n" + refused.join('\n'), kErrorCaption, MessageIcon::Error);
}

void CVeloraDlg::OnRemove() {
    CReportCtrl& list = *controls_.slideList;
    // After the deletion the first remaining row, if any, is selected so the next command has a
    // target.
    list.DeleteRows(Selected);
    if (list.GetRowCount(All) > 0) list.SetRowStates(0, Selected);
}

void CVeloraDlg::OnClear() {
    CReportCtrl& list = *controls_.slideList;
    if (list.GetRowCount(All) > 0) list.DeleteRows(All);
}

void CVeloraDlg::OnUp() {
    CReportCtrl& list = *controls_.slideList;
    // Only the first selected row moves; row 0 cannot go up, and -1 means no selection.
    const int row = list.FindNextRow(Selected, -1);
    if (row > 0) list.MoveRowUp(row, 1);
}

void CVeloraDlg::OnDown() {
    CReportCtrl& list = *controls_.slideList;
    const int row = list.FindNextRow(Selected, -1);
    // The last row cannot go down, and -1 fails the first test.
    if (row >= 0 && row < list.GetRowCount(All) - 1) list.MoveRowDown(row, 1);
}

void CVeloraDlg::OnSettings() {
    QStringList transitions;
    // The program folder ends with a separator, so "plugin" names a folder inside it.
    for (const std::string& name : TransitionChoices(environment_.programFolder + "plugin"))
        transitions << QString::fromStdString(name);
    OpenSlideSettings(*controls_.slideList, this, transitions);
}

void CVeloraDlg::OnChooseMusic() {
    QString path;
    try {
        path = Chooser().ChooseMusic(this, kMusicFilter);
    } catch (const std::bad_alloc&) {
        ShowMessage(kRestartProblemText, kInfoCaption, MessageIcon::Information);
        return;
    }
    // An empty result means the choice was cancelled, and the old music stays.
    if (path.isEmpty()) return;
    musicPath_ = path.toStdString();
    controls_.musicPath->setText(path);
}

void CVeloraDlg::OnClearMusic() {
    musicPath_.clear();
    controls_.musicPath->clear();
}

void CVeloraDlg::OnChooseOutputFolder() {
    const QString folder =
        Chooser().ChooseFolder(this, kSelectOutputFolderTitle, QString::fromStdString(outputFolder_));
    // A cancelled choice keeps the old folder; the field is rewritten either way, and a chosen
    // folder gains a trailing separator.
    if (!folder.isEmpty()) outputFolder_ = platform::WithTrailingSeparator(folder.toStdString());
    controls_.outputFolder->setText(QString::fromStdString(outputFolder_));
}

// Collects every row, the option choices, the volume, music, show style, output folder and stage
// into MakeJobInputs and lets BuildMakeJob fill job_. Returns true only for a Built outcome; a
// Failed one is reported, and any other outcome returns false without a message.
bool CVeloraDlg::BuildJob() {
    const CReportCtrl& list = *controls_.slideList;
    MakeJobInputs inputs;
    for (int row = 0; row < list.GetRowCount(All); ++row)
        inputs.slides.push_back(SlideRowOf(list, row));
    TakeOptionChoices(model_, inputs);
    inputs.volume = controls_.volume->value();
    // The music field can be edited, so it is copied into musicPath_ before use.
    musicPath_ = controls_.musicPath->text().toStdString();
    inputs.musicPath = musicPath_;
    inputs.music = controls_.showStyle->Music();
    inputs.subtitles = controls_.showStyle->Subtitles();
    inputs.outputFolder = outputFolder_;
    inputs.formatFamily = model_.FormatFamily();
    inputs.stage = stage_;

    const BuildResult built = BuildMakeJob(inputs, job_);
    if (built.outcome == BuildOutcome::Failed)
        ShowMessage(QString::fromStdString(built.failureMessage), QString::fromStdString(built.failureCaption),
                    MessageIcon::Error);
    return built.outcome == BuildOutcome::Built;
}

void CVeloraDlg::StartWorker(int (*run)(WorkerContext&)) {
    // A previous worker has finished here, since WorkerActive was false, but its thread still
    // needs joining before worker_ is assigned again.
    if (worker_.joinable()) worker_.join();  // ended already: workerAlive_ was false
    // A fresh context for each run, built from the dialog's members, with the progress pointer set
    // after it is made.
    workerContext_ = std::make_unique<WorkerContext>(WorkerContext{
        *workerWindow_, encoder_, job_, busy_, stage_, outputFolder_, environment_.programFolder, environment_.worker});
    workerContext_->progress = &progress_;
    // Withdrawn here rather than by the worker, so that a Stop pressed at once still counts.
    encoder_.AllowConversion();
    endAfterWorker_ = EndAfterWorker::Nothing;
    // Set before the thread starts, so the thread's later false cannot be overwritten by this
    // assignment.
    workerAlive_ = true;
    // The worker disables them too, from its own thread; doing it now leaves no moment in which
    // a second Make or an Exit could slip in before the worker has started.
    EnableEditingControls(false);
    worker_ = platform::StartIdleThread([this, run] {
        run(*workerContext_);
        workerAlive_ = false;
        // Queued, so OnWorkerEnded runs on the GUI thread after the thread has stored false.
        QMetaObject::invokeMethod(this, [this] { OnWorkerEnded(); }, Qt::QueuedConnection);
    });
}

void CVeloraDlg::OnWorkerEnded() {
    // A worker started again in the meantime is still alive, so this late notice does nothing.
    if (workerAlive_) return;
    if (worker_.joinable()) worker_.join();
    const EndAfterWorker end = endAfterWorker_;
    // Cleared before acting, so an OnExit that is cancelled by the save question leaves no pending
    // end behind.
    endAfterWorker_ = EndAfterWorker::Nothing;
    if (end == EndAfterWorker::Exit) OnExit();
    if (end == EndAfterWorker::Reject) QDialog::reject();
}

void CVeloraDlg::OnStop() {
    if (!WorkerActive()) return;
    // Asks the encoder to stop; the worker then ends on its own and OnWorkerEnded follows.
    encoder_.StopConversion();
    // Once is enough; the controls come back when the worker has cleaned up.
    controls_.make->setEnabled(false);
}

void CVeloraDlg::AskToStopAndEnd(EndAfterWorker end) {
    // A No answer leaves the worker running and the window open.
    if (!AskYesNo(kStopMakingQuestion)) return;
    // The worker may have ended while the question was open.
    if (!WorkerActive()) {
        if (end == EndAfterWorker::Exit) OnExit();
        if (end == EndAfterWorker::Reject) QDialog::reject();
        return;
    }
    endAfterWorker_ = end;
    OnStop();
}

void CVeloraDlg::OnMake() {
    // While a worker runs, the Make button reads Stop, so a click stops it.
    if (WorkerActive()) {
        OnStop();
        return;
    }
    if (controls_.slideList->GetRowCount(All) < 1) {
        ShowMessage(kNoSlidesText, kInfoCaption, MessageIcon::Information);
        return;
    }
    if (!BuildJob()) return;
    coreRuns_.Clear();
    // Only a making sets busy_ to 1, which also keeps the list's context menu closed; a preview
    // leaves busy_ as it is.
    busy_ = 1;
    StartWorker(RunMakingWorker);
}

void CVeloraDlg::OnPreview() {
    if (WorkerActive()) return;
    if (controls_.slideList->GetRowCount(All) < 1) {
        ShowMessage(kNoSlidesText, kInfoCaption, MessageIcon::Information);
        return;
    }
    // BuildJob copies stage_ into the job, so the preview stage must be set before it runs.
    stage_ = kStagePreview;
    if (!BuildJob()) {
        // Nothing runs, so the close box must close the window again.
        stage_ = kStageIdle;
        return;
    }
    coreRuns_.Clear();
    StartWorker(RunPreviewWorker);
}

void CVeloraDlg::OnExit() {
    // Cancelled at the save question, nothing is stored and the window stays open.
    if (!MaybeSaveChanges()) return;
    GeneralOptions general{};
    CopyGeneralOptions(&general);
    general.autoOpen = controls_.openOutputFolder->isChecked() ? 1 : 0;
    general.autoShutDown = controls_.shutdown->isChecked() ? 1 : 0;
    CopyField(general.outputFolder, outputFolder_.c_str());
    SaveGeneralOptions(general);

    SlideShowOptions selections = model_.Selections();
    // The slider's value replaces the model's volume, since a drag moves the slider ahead of the
    // model.
    selections.vol = controls_.volume->value();
    SaveSlideShowOptions(selections);
    SaveShowStyleOptions(controls_.showStyle->Choices());
    SaveLastProjectPath(projectPath_);
    accept();
}

Project CVeloraDlg::CurrentProject() const {
    Project project;
    const CReportCtrl& list = *controls_.slideList;
    for (int row = 0; row < list.GetRowCount(All); ++row)
        project.slides.push_back(SlideRowOf(list, row));
    project.musicPath = controls_.musicPath->text().toStdString();
    project.choices = NamedChoicesOf(model_);
    // The slider, which a drag moves ahead of the model.
    for (auto& [word, text] : project.choices)
        if (word == kVolumeWord) text = std::to_string(controls_.volume->value());
    // Header lines the reader did not know are written back unchanged.
    project.unknownHeaderLines = unknownHeaderLines_;
    return project;
}

std::string CVeloraDlg::ProjectText() const {
    const std::string folder =
        projectPath_.empty() ? std::string() : std::filesystem::path(projectPath_).parent_path().string();
    return FormatProjectText(CurrentProject(), folder);
}

bool CVeloraDlg::ProjectModified() const {
    // An untitled window with neither slides nor music holds nothing worth keeping.
    if (projectPath_.empty() && controls_.slideList->GetRowCount(All) == 0 && controls_.musicPath->text().isEmpty())
        return false;
    // Compares the whole formatted text, so any change that alters it, and changing it back again,
    // moves the mark both ways.
    return ProjectText() != savedProjectText_;
}

void CVeloraDlg::ShowProjectState() {
    const QString program = QString::fromUtf8(options_.productName) + ' ' + QString::fromUtf8(options_.version);
    const bool modified = ProjectModified();
    // An untitled, unmodified window shows only the program's title; otherwise the title is name,
    // a star when modified, a dash and the program's title, with the name taken from the file
    // before its last suffix.
    if (projectPath_.empty() && !modified) {
        setWindowTitle(program);
        return;
    }
    const QString name = projectPath_.empty() ? QString(kUntitledProjectName)
                                              : QFileInfo(QString::fromStdString(projectPath_)).completeBaseName();
    setWindowTitle(name + (modified ? "*" : "") + " - " + program);
}

// True means the caller may go on: nothing to save, Discard chosen, or Save chosen and the save
// succeeded. Cancel, a cancelled save dialog, a failed write or a closed question box give false.
// An injected askToSave takes the place of the message box.
bool CVeloraDlg::MaybeSaveChanges() {
    if (!ProjectModified()) return true;
    SaveAnswer answer = SaveAnswer::Cancel;
    if (environment_.askToSave) {
        answer = environment_.askToSave(kUnsavedChangesText);
    } else {
        const auto button = QMessageBox::question(this, windowTitle(), kUnsavedChangesText,
                                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                                  QMessageBox::Save);
        answer = button == QMessageBox::Save      ? SaveAnswer::Save
                 : button == QMessageBox::Discard ? SaveAnswer::Discard
                                                  : SaveAnswer::Cancel;
    }
    if (answer == SaveAnswer::Save) return OnSaveProject();
    return answer == SaveAnswer::Discard;
}

void CVeloraDlg::OnOpenProject() {
    // Opening is refused while a worker runs, and also when the user cancels keeping the current
    // changes.
    if (WorkerActive() || !MaybeSaveChanges()) return;
    const QString start = projectPath_.empty() ? QString() : QFileInfo(QString::fromStdString(projectPath_)).path();
    const QString path = Chooser().ChooseProjectToOpen(this, start);
    if (!path.isEmpty()) OpenProject(path.toStdString());
}

bool CVeloraDlg::OnSaveProject() {
    // An untitled project goes through Save As, which may still be cancelled and return false.
    if (projectPath_.empty()) return OnSaveProjectAs();
    return SaveProjectTo(projectPath_);
}

bool CVeloraDlg::OnSaveProjectAs() {
    const QString start = projectPath_.empty() ? QString(kUntitledProjectName) + kProjectExtension
                                               : QString::fromStdString(projectPath_);
    QString path = Chooser().ChooseProjectToSave(this, start);
    if (path.isEmpty()) return false;
    // An extension is added only when the name has no suffix, so "trip" gains one but "trip.old"
    // is kept as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += kProjectExtension;
    return SaveProjectTo(path.toStdString());
}

bool CVeloraDlg::SaveProjectTo(const std::string& path) {
    std::error_code error;
    // The path is made absolute and normalised so the same file always gives the same
    // projectPath_.
    const std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
    const std::string problem = WriteProjectFile(CurrentProject(), absolute);
    if (!problem.empty()) {
        ShowMessage(QString::fromStdString("The project was not saved: " + problem), kErrorCaption, MessageIcon::Error);
        return false;
    }
    // projectPath_ changes only after a successful write, and savedProjectText_ is taken after it,
    // because the project's folder is part of the formatted text.
    projectPath_ = absolute;
    savedProjectText_ = ProjectText();
    ShowProjectState();
    return true;
}

bool CVeloraDlg::OpenProject(const std::string& path) {
    // A file that cannot be read leaves the current show untouched and returns false after the
    // message.
    const ProjectReadResult read = ReadProjectFile(path);
    if (!read.error.empty()) {
        ShowMessage(QString::fromStdString("The project can not be opened: " + read.error), kErrorCaption,
                    MessageIcon::Error);
        return false;
    }
    const Project& project = read.project;
    CReportCtrl& list = *controls_.slideList;
    list.DeleteRows(All);
    // A new image list drops every thumbnail of the shows opened before.
    thumbnails_ = std::make_shared<CImageList>(QSize(kThumbnailWidth, kThumbnailHeight));
    list.SetRowImageList(thumbnails_);
    QStringList unreadable;
    for (const SlideRow& slide : project.slides) {
        const QString picture = QString::fromStdString(slide.imageFile);
        const int row = list.InsertRow(list.GetRowCount(All), picture);
        if (row < 0) break;
        WriteSlideCells(list, row, slide);
        // A picture that has gone keeps its row: the user sees it and can remove or replace it.
        const QPixmap thumbnail = MakeThumbnail(picture, kThumbnailWidth, kThumbnailHeight);
        if (thumbnail.isNull())
            unreadable << QDir::toNativeSeparators(picture);
        else
            list.SetCellImage(row, 0, thumbnails_->Add(thumbnail));
    }
    if (list.GetRowCount(All) > 0) list.SetRowStates(0, Selected | Focused);
    musicPath_ = project.musicPath;
    controls_.musicPath->setText(QString::fromStdString(musicPath_));

    QStringList problems;
    std::map<std::string, std::string> choices(project.choices.begin(), project.choices.end());
    if (!choices.empty()) {
        // Without a format word the current family minus one is used; an unknown format name
        // leaves format empty, so no other choice is applied and only that problem is listed.
        std::optional<int> format = model_.FormatFamily() - 1;
        if (const auto named = choices.find(kFormatWord); named != choices.end()) {
            format = FamilyIndexByName(model_, named->second);
            if (!format) problems << QString::fromStdString("format \"" + named->second + "\" is not an output format");
            choices.erase(named);
        }
        if (format)
            for (const std::string& problem : ApplyNamedChoices(model_, *format, choices, ""))
                problems << QString::fromStdString(problem);
        ShowOptionLists();
        ShowVolume();
    }

    std::error_code error;
    // Set only after a successful read, as the folder of this path is used when the project text
    // is formatted below.
    projectPath_ = std::filesystem::absolute(path, error).lexically_normal().string();
    unknownHeaderLines_ = project.unknownHeaderLines;
    // Taken from the state just loaded, so a freshly opened project shows no unsaved mark.
    savedProjectText_ = ProjectText();
    ShowProjectState();

    if (!unreadable.isEmpty())
        ShowMessage("These pictures of the project can not be read:\n" + unreadable.join('\n'), kInfoCaption,
                    MessageIcon::Information);
    if (!problems.isEmpty())
        ShowMessage("These output choices of the project could not be used:\n" + problems.join('\n'), kInfoCaption,
                    MessageIcon::Information);
    return true;
}

void CVeloraDlg::OnAbout() {
    CAboutDlg about(QString::fromUtf8(options_.productName), QString::fromUtf8(options_.version), this);
    about.exec();
}

void CVeloraDlg::ShowListMenu(const QPoint& globalPosition) {
    // While a making runs, busy_ is 1 and the list's menu does not open.
    if (busy_ == 1) return;
    controls_.listMenu->popup(globalPosition);
}

void CVeloraDlg::ShowHelpMenu(const QPoint& globalPosition) { controls_.helpMenu->popup(globalPosition); }

std::string CVeloraDlg::HelpFilePath() const {
    // The compiled help file is used when one is installed; the program ships its manual as HTML.
    const std::string compiled = environment_.programFolder + kHelpFileName + ".chm";
    std::error_code error;
    // The error_code overload turns a check that fails into "no compiled help", which falls back
    // to the HTML page.
    if (std::filesystem::is_regular_file(compiled, error)) return compiled;
    return environment_.programFolder + kHelpFileName + ".html";
}

int CVeloraDlg::ShellOpen(const std::string& target) const { return environment_.worker.ShellOpen(target); }

void CVeloraDlg::OnHelpCommand(int command) {
    if (command == kCmdHelpFile) {
        ShellOpen(HelpFilePath());
        return;
    }
    // Opens the page matching the command; a command not in the table opens nothing.
    for (const HelpPage& page : kHelpPages)
        if (page.command == command) ShellOpen(page.address);
}

void CVeloraDlg::ShowMessage(const QString& text, const QString& caption, MessageIcon icon) {
    // An injected showMessage replaces the message box entirely.
    if (environment_.showMessage) {
        environment_.showMessage(text, caption, icon);
        return;
    }
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information, caption, text,
                    QMessageBox::Ok, this);
    box.exec();
}

bool CVeloraDlg::AskYesNo(const QString& question) {
    if (environment_.askYesNo) return environment_.askYesNo(question);
    QMessageBox box(QMessageBox::Question, kStopCaption, question, QMessageBox::Yes | QMessageBox::No, this);
    // No is the default button, so a stray Enter does not stop a running making.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void CVeloraDlg::EnableEditingControls(bool enable) {
    const MainDialogControls& c = controls_;
    // Exit, Preview and Open Project are among the disabled buttons, so only Make, shown as Stop,
    // stays usable for these.
    for (QPushButton* button : {c.add, c.up, c.down, c.clear, c.remove, c.settings, c.exit, c.musicBrowse,
                                c.musicClear, c.outputBrowse, c.preview, c.openProject})
        button->setEnabled(enable);
    // While a making or preview runs, Make is the way to stop it.
    c.make->setText(enable ? makeCaption_ : QString(kStopButtonText));
    // Make is re-enabled either way, undoing OnStop's disabling.
    c.make->setEnabled(true);
}

void CVeloraDlg::WaitForWorker() {
    // Events keep being processed while waiting, so anything the worker has queued to the GUI
    // thread still runs until it ends.
    while (workerAlive_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    if (worker_.joinable()) worker_.join();
}

void CVeloraDlg::reject() {
    // Escape and other rejects ask to stop a running worker first, and end the window only once it
    // has stopped.
    if (WorkerActive()) {
        AskToStopAndEnd(EndAfterWorker::Reject);
        return;
    }
    if (!MaybeSaveChanges()) return;
    QDialog::reject();
}

void CVeloraDlg::closeEvent(QCloseEvent* event) {
    // The close is always refused here; the window ends through OnExit's accept, or later once the
    // stopped worker has ended.
    event->ignore();
    // Also while a worker is still starting up or finishing (stage 0 on both ends): ending the
    // window then would leave the worker without the window it reports to, so the window ends
    // only once the stopped worker has.
    if (WorkerActive()) {
        AskToStopAndEnd(EndAfterWorker::Exit);
        return;
    }
    OnExit();
}

void CVeloraDlg::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only a plain Enter or the keypad Enter is handled here; Shift+Enter and other combinations
    // go to the default handling.
    if (!enter || event->modifiers() & ~Qt::KeypadModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter presses a focused button; anywhere else it ends the window as Escape does.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        if (button->isEnabled()) button->click();
        return;
    }
    // This path ends through QDialog::accept directly, so the option storing done in OnExit does
    // not run for it.
    if (WorkerActive() || !MaybeSaveChanges()) return;
    QDialog::accept();
}

bool CVeloraDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched != controls_.slideList->viewport()) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (controls_.add->isEnabled() && !LocalFiles(drag->mimeData()).isEmpty())
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Returning true keeps the list from handling the drag itself, so the Add command's
            // enabled state alone decides.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList files = LocalFiles(drop->mimeData());
            // Pictures join the list only when the Add command could run too.
            if (!controls_.add->isEnabled() || files.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            // Dropped files go through the same path as the Add command, including thumbnails and
            // the refusal of unreadable files.
            AddPictures(files);
            return true;
        }
        default:
            return QDialog::eventFilter(watched, event);
    }
}

}  // namespace velora
