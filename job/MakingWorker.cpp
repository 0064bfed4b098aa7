#include "job/MakingWorker.h"

#include <filesystem>
#include <system_error>

#include "COMMON/FamilyProfiles.h"
#include "COMMON/FlashPage.h"
#include "model/Families.h"
#include "job/CDisableScreenSave.h"
#include "job/MakingProgress.h"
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

void RemoveStoppedMaking(const MakeJob& job, const std::string& workFolder) {
    RemovePartialOutput(job.outputPath);
    // Once the final encode has built its arguments, outputPath names the video; a core
    // stopped at its very last moment may have finished it, and the Flash page stands beside it.
    const std::filesystem::path output(job.outputPath);
    std::error_code error;
    if (output.has_filename() && std::filesystem::is_regular_file(output, error)) {
        std::filesystem::remove(output, error);
        if (job.formatFamily == NumberOf(Family::Flash)) {
            const std::filesystem::path page = output.parent_path() / (output.stem().string() + kFlashPageSuffix);
            if (std::filesystem::is_regular_file(page, error)) std::filesystem::remove(page, error);
        }
    }
    platform::DeleteWorkFolder(workFolder);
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

namespace {

// The bar and the flags at the end of the passes, before any message: the animation is over
// and the bar has its last word.
void EndPasses(WorkerContext& context, ProgressAnimation& animation, MakingEnd end) {
    context.stage = kStageIdle;
    context.busy = 0;
    animation.Join();
    context.progress->End(end);
}

}  // namespace

int MakingProcedure(WorkerContext& context, ProgressAnimation& animation) {
    MakeJob& job = context.job;
    // The final encode completes outputPath to the output file, so the folders are taken first.
    const std::string jobOutputFolder = job.outputPath;
    const std::string workFolder = WorkFolderOf(jobOutputFolder);
    const std::string outputFolder = context.outputFolder.empty() ? jobOutputFolder : context.outputFolder;
    // The work folder is this making's until it ends, whatever the outcome.
    const WorkFolderRelease release{workFolder};
    MakingProgress ownProgress;
    if (!context.progress) context.progress = &ownProgress;
    struct Forget {
        WorkerContext& context;
        MakingProgress* own;
        ~Forget() {
            if (context.progress == own) context.progress = nullptr;
        }
    } forget{context, &ownProgress};

    context.stage = kStagePreparingImages;
    context.progress->Begin(context.window, context.stage);
    animation.Start(context.progress->AnimationWindow(), context.busy, context.stage, context.animationPeriod);

    // A stop ends the core's run; the pass then returns as if the core had written nothing.
    const bool prepared = context.encoder.PrepareFrames(&job);
    if (context.encoder.ConversionStopped()) {
        EndPasses(context, animation, MakingEnd::Stopped);
        RemoveStoppedMaking(job, workFolder);
        return 0;
    }
    if (!prepared) {
        EndPasses(context, animation, MakingEnd::Failed);
        if (!ReportEncoderMessage(context)) ReportFailedCore(context);
        return 0;
    }
    context.stage = kStageMaking;
    const bool made = context.encoder.MakeVideo(&job);
    if (context.encoder.ConversionStopped()) {
        context.encoder.DiscardOutput();
        EndPasses(context, animation, MakingEnd::Stopped);
        RemoveStoppedMaking(job, workFolder);
        return 0;
    }
    if (!made) {
        RemovePartialOutput(job.outputPath);
        context.encoder.DiscardOutput();
        EndPasses(context, animation, MakingEnd::Failed);
        if (!ReportEncoderMessage(context)) ReportFailedCore(context);
        return 0;
    }

    if (!OutputFileIsUsable(job.outputPath)) {
        RemovePartialOutput(job.outputPath);
        context.encoder.DiscardOutput();
        EndPasses(context, animation, MakingEnd::Failed);
        context.window.ShowMessage(kBuildFailedText, kErrorCaption, MessageIcon::Error);
        return 0;
    }
    context.encoder.KeepOutput();
    // The bar reaches "100 percent complete..." before the result is shown.
    EndPasses(context, animation, MakingEnd::Made);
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
