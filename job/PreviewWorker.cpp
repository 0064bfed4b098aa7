/*
 * Runs a preview on the calling thread: the frames, then the preview script, then the player, each
 * step only after the one before it succeeded. endProgress drops busy and joins the animation
 * before the bar's end is drawn, so the animation cannot draw over it. Every branch reaches the
 * tail that re-enables the controls, resets the stage and frees the slides.
 */
#include "job/PreviewWorker.h"

#include "COMMON/CFFmpegEncode.h"
#include "job/MakingProgress.h"
#include "job/MakingWorker.h"
#include "job/ProgressAnimation.h"
#include "platform/WorkFolder.h"

namespace velora {

std::string PlayerParameters(const std::string& workFolder) {
    return platform::QuoteArgument(workFolder + platform::kPathSeparator + kScriptName);
}

int RunPreviewWorker(WorkerContext& context) {
    MakeJob& job = context.job;
    const std::string workFolder = WorkFolderOf(job.outputPath);
    const WorkFolderRelease release{workFolder};

    MakingProgress ownProgress;
    // With no shared progress, a local one stands in so that Begin and End still have a target.
    MakingProgress& progress = context.progress ? *context.progress : ownProgress;

    context.window.EnableEditingControls(false);
    context.busy = 1;
    progress.Begin(context.window, context.stage);
    ProgressAnimation animation;
    animation.Start(progress.AnimationWindow(), context.busy, context.stage, context.animationPeriod);
    auto endProgress = [&](MakingEnd end) {
        context.busy = 0;
        animation.Join();
        progress.End(end);
    };

    int played = 0;
    const bool prepared = context.encoder.PrepareFrames(&job);
    // Checked before the prepared result, so a stop ends as Stopped rather than Failed, and the
    // work folder is deleted.
    if (context.encoder.ConversionStopped()) {
        endProgress(MakingEnd::Stopped);
        platform::DeleteWorkFolder(workFolder);
    } else if (!prepared) {
        endProgress(MakingEnd::Failed);
        if (!ReportEncoderMessage(context)) ReportFailedCore(context);
    } else if (context.encoder.PreparePreview(&job)) {
        platform::ProcessRequest player;
        player.program = context.programFolder + kPlayerName;
        player.parameters = PlayerParameters(workFolder);
        // Stop closes the player as well.
        player.stop = &context.encoder.RunStop();
        // The bar completes as the player comes up; the controls wait for it to be closed.
        endProgress(MakingEnd::Made);
        context.platform.Player().RunAndWait(player);
        platform::DeleteWorkFolder(workFolder);
        // Set once RunAndWait returns, whatever its outcome, so a player that could not start
        // still counts as played.
        played = 1;
    } else {
        endProgress(MakingEnd::Failed);
    }

    context.busy = 0;
    context.stage = kStageIdle;
    context.window.EnableEditingControls(true);
    ReleaseSlides(job);
    animation.Join();
    return played;
}

}  // namespace velora
