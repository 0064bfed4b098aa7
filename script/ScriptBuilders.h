// The text of each generated script, apart from writing it: the writers of ScriptWriters.h
// put these texts into the work folder, and tests read them directly.
#pragma once

#include <string>

#include "model/MakeJob.h"

namespace velora {

// The image-preparation script: fits every picture onto the background and writes the frame
// files "velora000000.ebmp" ... into the work folder. Needs at least one slide.
std::string BuildImageScript(const MakeJob& job, const std::string& programFolder,
                             const std::string& workFolder);

// The composition script of the final encode, with its subtitle track. Needs at least one slide.
std::string BuildSlideshowScript(const MakeJob& job, const std::string& programFolder,
                                 const std::string& workFolder);

// The preview composition script, with the background music mixed in when there is any.
// Needs at least one slide.
std::string BuildPreviewScript(const MakeJob& job, const std::string& programFolder,
                               const std::string& workFolder);

// The message shown (caption "Error") when a folder of the user's stands where the work
// folder goes.
std::string ForeignWorkFolderMessage(const std::string& workFolder);

// The message shown when the work folder cannot be created.
std::string CannotCreateWorkFolderMessage(const std::string& workFolder, const std::string& outputFolder);

// The message shown when another making holds the work folder.
std::string WorkFolderInUseMessage(const std::string& workFolder);

// The message shown when the output folder lies inside an earlier making's work folder.
std::string InsideWorkFolderMessage(const std::string& outputFolder, const std::string& workFolder);

}  // namespace velora
