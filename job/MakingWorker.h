// The making worker: carries out one MakeJob away from the window's thread, from the first
// pass of the conversion core to the finishing actions.
//
// Worker: controls disabled, display timeouts off (CDisableScreenSave), the making procedure,
// controls enabled, `busy` 0 and the slides freed, timeouts restored, and, when the window's
// "Shutdown PC after finished" is checked, the shutdown request, whatever the outcome.
//
// Procedure: `stage` 1 and the progress (the core's own, or the animation for a core that
// reports nothing), PrepareFrames, `stage` 2, MakeVideo, `stage` and `busy` 0, the output check
// with its message, the output folder opened when asked and the work folder deleted after a
// success. A failed pass keeps the work folder; it shows the build failure when the conversion
// core failed, and nothing when a script or its arguments could not be made; the bar then says
// the making failed and never shows 100. A making stopped through the encoder
// (CEncoderCntl::StopConversion) removes everything it wrote, shows no message and says so in
// the bar.
#pragma once

#include <string>
#include <thread>

#include "job/ProgressAnimation.h"
#include "job/WorkerContext.h"

namespace velora {

constexpr const char* kBuildFailedText = "Can not Build Photo SlideShow!";
constexpr const char* kMakingFinishedText = "Making Finish!";
constexpr const char* kErrorCaption = "Error";
constexpr const char* kInfoCaption = "Info";
constexpr const char* kWorkFolderName = "velora";

// What a successful making tells the user: kMakingFinishedText and where the video is.
std::string MakingFinishedMessage(const std::string& videoPath);

// The work folder of a making into outputFolder (which ends in a separator).
std::string WorkFolderOf(const std::string& outputFolder);

// What a stopped making leaves: nothing. The core's hidden partial file, the video and the Flash
// page when the final encode had got that far, and the work folder go.
void RemoveStoppedMaking(const MakeJob& job, const std::string& workFolder);

// A making has produced something when the output file exists and is not empty.
bool OutputFileIsUsable(const std::string& path);

// After a failed pass: when the encoder has a message for the user (a folder of the user's
// where the work folder goes, a work folder it cannot create or another making holds, no free
// output name, a Flash page it cannot write), shows it (caption "Error"). True when it did.
bool ReportEncoderMessage(WorkerContext& context);

// After a failed pass: when the conversion core could not be started or did not exit with 0,
// shows "Can not Build Photo SlideShow!" (the window adds the core's complaint). True when it did.
bool ReportFailedCore(WorkerContext& context);

// Lets other makings have the work folder again when a making or a preview ends.
struct WorkFolderRelease {
    std::string folder;
    ~WorkFolderRelease();
};

// The making procedure; 1 when the output file was made, else 0.
int MakingProcedure(WorkerContext& context, ProgressAnimation& animation);

// The whole making worker on the calling thread; returns the procedure's result.
int RunMakingWorker(WorkerContext& context);

// Starts RunMakingWorker on a new thread at idle priority. The context must outlive the
// thread; the window joins it or keeps it for the rest of its life.
std::thread StartMakingWorker(WorkerContext& context);

}  // namespace velora
