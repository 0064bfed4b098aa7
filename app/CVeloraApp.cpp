#include "app/CVeloraApp.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "COMMON/DebugLog.h"
#include "app/BatchArguments.h"
#include "app/OperatingSystem.h"
#include "settings/Options.h"
#include "app/ProgramFolder.h"
#include "app/SkinMagic.h"
#include "app/DesktopInhibitor.h"
#include "app/WindowEntry.h"
#include "platform/Paths.h"

namespace velora {
namespace {

constexpr const char* kProductTitle = "Velora";
constexpr size_t kSkinPathMax = 511;

std::mutex& ProgramFolderLock() {
    static std::mutex lock;
    return lock;
}

std::string& ProcessProgramFolder() {
    static std::string folder;
    return folder;
}

void SetProgramFolder(const std::string& folder) {
    std::lock_guard guard(ProgramFolderLock());
    ProcessProgramFolder() = folder;
}

bool HasDisplay() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(variable); value && *value) return true;
    return false;
}

}  // namespace

int GetProgramFolder(std::string* target) {
    std::lock_guard guard(ProgramFolderLock());
    if (!target || ProcessProgramFolder().empty()) return 0;
    *target = ProcessProgramFolder();
    return 1;
}

CVeloraApp::CVeloraApp(AppEnvironment environment) : environment_(std::move(environment)) {}

bool CVeloraApp::InitInstance() {
    // Nothing here needs a component runtime initialised: Qt brings its own.
    programFolder_ = environment_.programFolder.empty() ? velora::ProgramFolder() : environment_.programFolder;
    programFolder_ = platform::WithTrailingSeparator(programFolder_);
    SetProgramFolder(programFolder_);

    // The debug log starts empty on every run; the options are read even when it cannot be
    // created, so a read-only folder does not cost the user their settings.
    const SettingsLocation location = ChooseSettingsLocation(programFolder_);
    DebugLogOpen(location.optionsFolder);
    ReadOptions(location);

    SkinInit(kProductTitle);
    SkinLoad((programFolder_ + kSkinFileName).substr(0, kSkinPathMax));
    SkinApplyTo("Dialog");
    // Qt's image readers need no start-up call before the window makes its thumbnails.

    DialogEnvironment dialogEnvironment = environment_.dialog;
    dialogEnvironment.programFolder = programFolder_;
    {
        CVeloraDlg dialog(dialogEnvironment);
        if (environment_.whenShown)
            QTimer::singleShot(0, &dialog, [this, &dialog] { environment_.whenShown(dialog); });
        dialogResult_ = dialog.exec();
    }
    return false;
}

int CVeloraApp::ExitInstance() {
    SkinExit();
    DebugLogClose();
    return 0;
}

int RunWindowApplication(int argc, char** argv) {
    // Written once, before anything else, for whoever reads the program's error stream.
    std::fputs(OperatingSystemLine(QueryPlatformVersion()).c_str(), stderr);
    if (!HasDisplay()) {
        // Qt would abort without a word a user can act on.
        std::fputs("velora: there is no display to show the window on; use --batch to make a slideshow "
                   "without one (velora --help).\n",
                   stderr);
        return kBatchUsageError;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(kProductTitle);
    // A making asks the desktop to keep the screen on and the machine awake.
    DesktopInhibitor inhibitor;
    platform::InstallSessionInhibitor(&inhibitor);
    CVeloraApp app;
    app.InitInstance();
    const int result = app.ExitInstance();
    platform::InstallSessionInhibitor(nullptr);
    return result;
}

}  // namespace velora
