#include "job/MakingWorker.h"

#include <filesystem>
#include <system_error>

#include "job/CDisableScreenSave.h"
#include "platform/ThreadPriority.h"
#include "platform/WorkFolder.h"

namespace velora {

std::string MakingFinishedMessage(const std::string& videoPath) {
    return std::string(kMakingFinishedText) + "\n\nThe video is " + videoPath;
}

std::string WorkFolderOf(const std::string& outputFolder) { return outputFolder + kWorkFolderName; }

bool OutputFileIsUsable(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) return false;
    const auto size = std::filesystem::file_size(path, error);
    return !error && size > 0;
}

// The conversion core writes the video under a hidden name beside it (".<name>.partial-XXXXXX")
// and renames it only once it is complete. A core that was killed outright could not remove
// that file; a failed making leaves no such half video in the user's folder.
void RemovePartialOutput(const std::string& outputPath) {
    const std::filesystem::path output(outputPath);
    if (!output.has_filename()) return;
    const std::string prefix = "." + output.filename().string() + ".partial-";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(output.parent_path(), error))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) std::filesystem::remove(entry.path(), error);
}

bool ReportEncoderMessage(WorkerContext& context) {
    const std::string message = context.encoder.LastError();
    if (message.empty()) return false;
    context.window.ShowMessage(message, kErrorCaption, MessageIcon::Error);
    return true;
}

bool ReportFailedCore(WorkerContext& context) {
    if (!context.encoder.CoreFailed()) return false;
    context.window.ShowMessage(kBuildFailedText, kErrorCaption, MessageIcon::Error);
    return true;
}

WorkFolderRelease::~WorkFolderRelease() { platform::ReleaseWorkFolder(folder); }

int MakingProcedure(WorkerContext& context, ProgressAnimation& animation) {
    MakeJob& job = context.job;
    // The final encode completes outputPath to the output file, so the folders are taken first.
    const std::string jobOutputFolder = job.outputPath;
    const std::string workFolder = WorkFolderOf(jobOutputFolder);
    const std::string outputFolder = context.outputFolder.empty() ? jobOutputFolder : context.outputFolder;
    // The work folder is this making's until it ends, whatever the outcome.
    const WorkFolderRelease release{workFolder};

    context.stage = kStagePreparingImages;
    animation.Start(context.window, context.busy, context.stage, context.animationPeriod);

    if (!context.encoder.PrepareFrames(&job)) {
        if (!ReportEncoderMessage(context)) ReportFailedCore(context);
        context.stage = kStageIdle;
        return 0;
    }
    context.stage = kStageMaking;
    if (!context.encoder.MakeVideo(&job)) {
        RemovePartialOutput(job.outputPath);
        context.encoder.DiscardOutput();
        if (!ReportEncoderMessage(context)) ReportFailedCore(context);
        context.stage = kStageIdle;
        return 0;
    }
    context.stage = kStageIdle;
    context.busy = 0;
    // The bar reaches "100 percent complete..." before the result is shown.
    animation.Join();

    if (!OutputFileIsUsable(job.outputPath)) {
        RemovePartialOutput(job.outputPath);
        context.encoder.DiscardOutput();
        context.window.ShowMessage(kBuildFailedText, kErrorCaption, MessageIcon::Error);
        return 0;
    }
    context.encoder.KeepOutput();
    context.window.ShowMessage(MakingFinishedMessage(job.outputPath), kInfoCaption, MessageIcon::Information);
    if (context.window.OpenOutputFolderChecked()) context.platform.ShellOpen(outputFolder);
    platform::DeleteWorkFolder(workFolder);
    return 1;
}

int RunMakingWorker(WorkerContext& context) {
    context.window.EnableEditingControls(false);
    ProgressAnimation animation;
    int made = 0;
    {
        CDisableScreenSave keepDisplayAwake(context.platform.Timeouts(), context.platform.Inhibitor());
        made = MakingProcedure(context, animation);
        context.window.EnableEditingControls(true);
        context.busy = 0;
        ReleaseSlides(context.job);
    }
    animation.Join();
    // One request, after the controls and the display timeouts are back: asked for, the
    // shutdown follows a failed making as well as a successful one.
    if (context.window.ShutdownChecked()) context.platform.Shutdown().RequestShutdown();
    return made;
}

std::thread StartMakingWorker(WorkerContext& context) {
    return platform::StartIdleThread([&context] { RunMakingWorker(context); });
}

}  // namespace velora
