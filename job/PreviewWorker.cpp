#include "job/PreviewWorker.h"

#include "COMMON/CFFmpegEncode.h"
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

    context.window.EnableEditingControls(false);
    context.busy = 1;
    ProgressAnimation animation;
    animation.Start(context.window, context.busy, context.stage, context.animationPeriod);

    int played = 0;
    if (!context.encoder.PrepareFrames(&job)) {
        if (!ReportEncoderMessage(context)) ReportFailedCore(context);
    } else if (context.encoder.PreparePreview(&job)) {
        platform::ProcessRequest player;
        player.program = context.programFolder + kPlayerName;
        player.parameters = PlayerParameters(workFolder);
        // The bar completes as the player comes up; the controls wait for it to be closed.
        context.busy = 0;
        context.platform.Player().RunAndWait(player);
        platform::DeleteWorkFolder(workFolder);
        played = 1;
    }

    context.busy = 0;
    context.stage = kStageIdle;
    context.window.EnableEditingControls(true);
    ReleaseSlides(job);
    animation.Join();
    return played;
}

}  // namespace velora
