#include "ui/CVeloraDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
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
#include <new>

#include "model/BuildMakeJob.h"
#include "job/MakingWorker.h"
#include "job/PreviewWorker.h"
#include "platform/ThreadPriority.h"
#include "ui/AboutDlg.h"
#include "ui/AppIcon.h"
#include "model/JobChoices.h"
#include "ui/CReportCtrl.h"
#include "ui/CSlideSetDlg.h"
#include "ui/CTextProgressCtrl.h"
#include "ui/QtWorkerWindow.h"
#include "ui/SiteAddresses.h"

namespace velora {

const char* const kPictureFilter =
    "All Files (*.*)|*.*|JPG (*.jpg) | *.jpg|PNG (*.png) | *.png|BMP (*.bmp) | *.bmp|Tiff (*.tif) | *.tif||";
const char* const kMusicFilter = "All Files (*.*)|*.*|MP3 (*.mp3) | *.mp3|WMA (*.wma) | *.wma||";

namespace {

constexpr const char* kNewRowExposition = "4";
constexpr const char* kNewRowTransition = "1";
constexpr const char* kHelpFileName = "help_slideshow";

// The web pages behind the help menu's entries.
struct HelpPage {
    int command;
    const char* address;
};
constexpr HelpPage kHelpPages[] = {
    {kCmdProduction, kProductPage},
    {kCmdManual, kManualPage},
    {kCmdFaq, kFaqPage},
};

constexpr const char* kStopButtonText = "Stop";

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
    explicit GuiSide(CVeloraDlg& dialog) : dialog_(dialog) {}
    void EnableEditingControls(bool enable) override { dialog_.EnableEditingControls(enable); }
    bool OpenOutputFolderChecked() override { return dialog_.controls_.openOutputFolder->isChecked(); }
    bool ShutdownChecked() override { return dialog_.controls_.shutdown->isChecked(); }
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override {
        // A failed making says which picture or music file the conversion core refused, and why.
        std::string shown = text;
        if (icon == MessageIcon::Error && !dialog_.coreRuns_.First().empty())
            shown += "\n\nThe conversion core reported: " + dialog_.coreRuns_.First();
        dialog_.ShowMessage(QString::fromStdString(shown), QString::fromStdString(caption), icon);
    }
    void SetProgressPosition(int position) override { dialog_.controls_.progress->SetPos(position); }
    void SetProgressText(const std::string& text) override {
        dialog_.controls_.progress->SetWindowText(QString::fromStdString(text));
    }

private:
    CVeloraDlg& dialog_;
};

std::string WithTrailingSeparator(std::string folder) {
    if (folder.empty() || folder.back() != kPathSeparator) folder += kPathSeparator;
    return folder;
}

QPixmap MakeThumbnail(const QString& path, int width, int height) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Decoding straight to the small size lets JPEG pictures skip most of their pixels.
    if (full.isValid()) reader.setScaledSize(full.scaled(width, height, Qt::KeepAspectRatio).expandedTo({1, 1}));
    const QImage picture = reader.read();
    if (picture.isNull()) return {};
    const QImage fitted = picture.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap thumbnail(width, height);
    thumbnail.fill(Qt::white);
    QPainter painter(&thumbnail);
    painter.drawImage((width - fitted.width()) / 2, (height - fitted.height()) / 2, fitted);
    return thumbnail;
}

CVeloraDlg::CVeloraDlg(DialogEnvironment environment, QWidget* parent)
    : QDialog(parent), environment_(std::move(environment)) {
    if (environment_.programFolder.empty())
        environment_.programFolder = WithTrailingSeparator(QCoreApplication::applicationDirPath().toStdString());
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
    WaitForWorker();
    ReleaseSlides(job_);
}

void CVeloraDlg::InitDialog() {
    setWindowIcon(ApplicationIcon());

    CopyGeneralOptions(&options_);
    CopySlideShowOptions(&slideShowOptions_);

    thumbnails_ = std::make_shared<CImageList>(QSize(kThumbnailWidth, kThumbnailHeight));
    controls_.slideList->SetColumns(kSlideColumns);
    controls_.slideList->SetRowImageList(thumbnails_);
    controls_.slideList->SetGridLines(true);

    controls_.outputFolder->setText(QString::fromUtf8(options_.outputFolder));
    setWindowTitle(QString::fromUtf8(options_.productName) + ' ' + QString::fromUtf8(options_.version));
    controls_.openOutputFolder->setChecked(options_.autoOpen == 1);
    controls_.shutdown->setChecked(options_.autoShutDown == 1);

    // The saved choices as they were; no family default or codec rule runs at start-up.
    model_.Restore(slideShowOptions_);
    ShowOptionLists();
    ShowVolume();

    outputFolder_ = controls_.outputFolder->text().toStdString();

    makeCaption_ = controls_.make->text();
    // The conversion core's reports reach the bar through the making's progress.
    EncoderInit init{options_.core == 1 ? 1 : 0, MakingProgress::Callback, &progress_, 0, {}};
    CopyField(init.programFolder, environment_.programFolder.c_str());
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
    connect(c.outputBrowse, &QPushButton::clicked, this, &CVeloraDlg::OnChooseOutputFolder);
    connect(c.make, &QPushButton::clicked, this, &CVeloraDlg::OnMake);
    connect(c.preview, &QPushButton::clicked, this, &CVeloraDlg::OnPreview);
    connect(c.exit, &QPushButton::clicked, this, &CVeloraDlg::OnExit);
    connect(c.about, &QPushButton::clicked, this, &CVeloraDlg::OnAbout);
    connect(c.help, &QPushButton::clicked, this, [this] { ShowHelpMenu(QCursor::pos()); });
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey, &QShortcut::activated, this, [this] { ShowHelpMenu(QCursor::pos()); });

    // The list's context menu runs the same commands as the buttons beside the list.
    const std::pair<int, void (CVeloraDlg::*)()> listCommands[] = {
        {kCmdAdd, &CVeloraDlg::OnAdd},     {kCmdRemove, &CVeloraDlg::OnRemove},
        {kCmdSettings, &CVeloraDlg::OnSettings}, {kCmdUp, &CVeloraDlg::OnUp},
        {kCmdDown, &CVeloraDlg::OnDown},   {kCmdClear, &CVeloraDlg::OnClear},
    };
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
    list->setAcceptDrops(true);
    list->viewport()->installEventFilter(this);

    // `activated` comes only from the user, never from a selection set in code.
    connect(c.List(OptionList::Family), &QComboBox::activated, this, &CVeloraDlg::OnFamilyChanged);
    connect(c.List(OptionList::VideoCodec), &QComboBox::activated, this, &CVeloraDlg::OnVideoCodecChanged);
    connect(c.List(OptionList::AudioCodec), &QComboBox::activated, this, &CVeloraDlg::OnAudioCodecChanged);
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
    QSignalBlocker quiet(controls_.volume);
    controls_.volume->setValue(model_.Volume());
    controls_.volumeLabel->setText(QString::fromStdString(model_.VolumeLabel()));
}

void CVeloraDlg::SelectFromUser(OptionList list, int index) { model_.Select(list, index); }

void CVeloraDlg::OnFamilyChanged(int index) {
    model_.SetFamily(index);
    ShowOptionLists();
    ShowVolume();
}

void CVeloraDlg::OnVideoCodecChanged(int index) {
    model_.SetVideoCodecIndex(index);
    ShowOptionLists();
}

void CVeloraDlg::OnAudioCodecChanged(int index) {
    model_.SetAudioCodecIndex(index);
    ShowOptionLists();
}

void CVeloraDlg::OnVolumeReleased() {
    model_.SetVolume(controls_.volume->value());
    controls_.volumeLabel->setText(QString::fromStdString(model_.VolumeLabel()));
}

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
    for (const QString& path : paths) {
        const int row = list.InsertRow(list.GetRowCount(All), path);
        if (row < 0 || list.GetRowCount(All) == 0) {
            ShowMessage(kUnsupportedImageText, kErrorCaption, MessageIcon::Error);
            break;
        }
        list.SetCellText(row, 1, kNewRowExposition);
        list.SetCellText(row, 2, kNewRowTransition);
        try {
            // A picture the decoder cannot read keeps its row, without a thumbnail: the Make
            // command only asks that the file exists.
            const QPixmap thumbnail = MakeThumbnail(path, kThumbnailWidth, kThumbnailHeight);
            if (!thumbnail.isNull()) list.SetCellImage(row, 0, thumbnails_->Add(thumbnail));
        } catch (const std::exception&) {
            list.DeleteRows(Selected);
            break;
        }
        list.clearSelection();
        list.SetRowStates(row, Selected | Focused);
        list.scrollToItem(list.topLevelItem(row));
    }
    list.viewport()->update();
}

void CVeloraDlg::OnRemove() {
    CReportCtrl& list = *controls_.slideList;
    list.DeleteRows(Selected);
    if (list.GetRowCount(All) > 0) list.SetRowStates(0, Selected);
}

void CVeloraDlg::OnClear() {
    CReportCtrl& list = *controls_.slideList;
    if (list.GetRowCount(All) > 0) list.DeleteRows(All);
}

void CVeloraDlg::OnUp() {
    CReportCtrl& list = *controls_.slideList;
    const int row = list.FindNextRow(Selected, -1);
    if (row > 0) list.MoveRowUp(row, 1);
}

void CVeloraDlg::OnDown() {
    CReportCtrl& list = *controls_.slideList;
    const int row = list.FindNextRow(Selected, -1);
    if (row >= 0 && row < list.GetRowCount(All) - 1) list.MoveRowDown(row, 1);
}

void CVeloraDlg::OnSettings() { OpenSlideSettings(*controls_.slideList, this); }

void CVeloraDlg::OnChooseMusic() {
    QString path;
    try {
        path = Chooser().ChooseMusic(this, kMusicFilter);
    } catch (const std::bad_alloc&) {
        ShowMessage(kRestartProblemText, kInfoCaption, MessageIcon::Information);
        return;
    }
    if (path.isEmpty()) return;
    musicPath_ = path.toStdString();
    controls_.musicPath->setText(path);
}

void CVeloraDlg::OnChooseOutputFolder() {
    const QString folder =
        Chooser().ChooseFolder(this, kSelectOutputFolderTitle, QString::fromStdString(outputFolder_));
    if (!folder.isEmpty()) outputFolder_ = WithTrailingSeparator(folder.toStdString());
    controls_.outputFolder->setText(QString::fromStdString(outputFolder_));
}

bool CVeloraDlg::BuildJob() {
    const CReportCtrl& list = *controls_.slideList;
    MakeJobInputs inputs;
    for (int row = 0; row < list.GetRowCount(All); ++row)
        inputs.slides.push_back({list.GetCellText(row, 0).toStdString(), list.GetCellText(row, 1).toStdString(),
                                 list.GetCellText(row, 2).toStdString(), list.GetCellText(row, 3).toStdString()});
    TakeOptionChoices(model_, inputs);
    inputs.volume = controls_.volume->value();
    musicPath_ = controls_.musicPath->text().toStdString();
    inputs.musicPath = musicPath_;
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
    if (worker_.joinable()) worker_.join();  // ended already: workerAlive_ was false
    workerContext_ = std::make_unique<WorkerContext>(WorkerContext{
        *workerWindow_, encoder_, job_, busy_, stage_, outputFolder_, environment_.programFolder, environment_.worker});
    workerContext_->progress = &progress_;
    // Withdrawn here rather than by the worker, so that a Stop pressed at once still counts.
    encoder_.AllowConversion();
    endAfterWorker_ = EndAfterWorker::Nothing;
    workerAlive_ = true;
    // The worker disables them too, from its own thread; doing it now leaves no moment in which
    // a second Make or an Exit could slip in before the worker has started.
    EnableEditingControls(false);
    worker_ = std::thread([this, run] {
        platform::LowerCurrentThreadToIdle();
        run(*workerContext_);
        workerAlive_ = false;
        QMetaObject::invokeMethod(this, [this] { OnWorkerEnded(); }, Qt::QueuedConnection);
    });
}

void CVeloraDlg::OnWorkerEnded() {
    if (workerAlive_) return;
    if (worker_.joinable()) worker_.join();
    const EndAfterWorker end = endAfterWorker_;
    endAfterWorker_ = EndAfterWorker::Nothing;
    if (end == EndAfterWorker::Exit) OnExit();
    if (end == EndAfterWorker::Reject) QDialog::reject();
}

void CVeloraDlg::OnStop() {
    if (!WorkerActive()) return;
    encoder_.StopConversion();
    // Once is enough; the controls come back when the worker has cleaned up.
    controls_.make->setEnabled(false);
}

void CVeloraDlg::AskToStopAndEnd(EndAfterWorker end) {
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
    if (WorkerActive()) {
        OnStop();
        return;
    }
    if (!BuildJob()) return;
    coreRuns_.Clear();
    busy_ = 1;
    StartWorker(RunMakingWorker);
}

void CVeloraDlg::OnPreview() {
    if (WorkerActive() || controls_.slideList->GetRowCount(All) < 1) return;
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
    GeneralOptions general{};
    CopyGeneralOptions(&general);
    general.autoOpen = controls_.openOutputFolder->isChecked() ? 1 : 0;
    general.autoShutDown = controls_.shutdown->isChecked() ? 1 : 0;
    CopyField(general.outputFolder, outputFolder_.c_str());
    SaveGeneralOptions(general);

    SlideShowOptions selections = model_.Selections();
    selections.vol = controls_.volume->value();
    SaveSlideShowOptions(selections);
    accept();
}

void CVeloraDlg::OnAbout() {
    CAboutDlg about(QString::fromUtf8(options_.productName), QString::fromUtf8(options_.version), this);
    about.exec();
}

void CVeloraDlg::ShowListMenu(const QPoint& globalPosition) {
    if (busy_ == 1) return;
    controls_.listMenu->popup(globalPosition);
}

void CVeloraDlg::ShowHelpMenu(const QPoint& globalPosition) { controls_.helpMenu->popup(globalPosition); }

std::string CVeloraDlg::HelpFilePath() const {
    // The compiled help file is used when one is installed; the program ships its manual as HTML.
    const std::string compiled = environment_.programFolder + kHelpFileName + ".chm";
    std::error_code error;
    if (std::filesystem::is_regular_file(compiled, error)) return compiled;
    return environment_.programFolder + kHelpFileName + ".html";
}

int CVeloraDlg::ShellOpen(const std::string& target) const { return environment_.worker.ShellOpen(target); }

void CVeloraDlg::OnHelpCommand(int command) {
    if (command == kCmdHelpFile) {
        ShellOpen(HelpFilePath());
        return;
    }
    for (const HelpPage& page : kHelpPages)
        if (page.command == command) ShellOpen(page.address);
}

void CVeloraDlg::ShowMessage(const QString& text, const QString& caption, MessageIcon icon) {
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
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void CVeloraDlg::EnableEditingControls(bool enable) {
    const MainDialogControls& c = controls_;
    for (QPushButton* button : {c.add, c.up, c.down, c.clear, c.remove, c.settings, c.exit, c.musicBrowse,
                                c.outputBrowse, c.preview})
        button->setEnabled(enable);
    // While a making or preview runs, Make is the way to stop it.
    c.make->setText(enable ? makeCaption_ : QString(kStopButtonText));
    c.make->setEnabled(true);
}

void CVeloraDlg::WaitForWorker() {
    while (workerAlive_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    if (worker_.joinable()) worker_.join();
}

void CVeloraDlg::reject() {
    if (WorkerActive()) {
        AskToStopAndEnd(EndAfterWorker::Reject);
        return;
    }
    QDialog::reject();
}

void CVeloraDlg::closeEvent(QCloseEvent* event) {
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
    if (!enter || event->modifiers() & ~Qt::KeypadModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter presses a focused button; anywhere else it ends the window as Escape does.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        if (button->isEnabled()) button->click();
        return;
    }
    if (WorkerActive()) return;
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
            AddPictures(files);
            return true;
        }
        default:
            return QDialog::eventFilter(watched, event);
    }
}

}  // namespace velora
