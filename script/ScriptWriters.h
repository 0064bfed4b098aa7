// Writers of the generated scripts. Each returns 1 when its step is done and 0 on failure;
// none shows a message.
#pragma once

#include <string>

#include "model/MakeJob.h"

namespace velora {

// Creates a fresh work folder (job.outputPath + "velora") and writes the image-preparation
// script into it. Sets workFolder (no trailing separator). programFolder ends in a separator.
// On failure, when error is given, it receives a message for the user (may stay empty).
int WriteImageScript(const MakeJob& job, const std::string& programFolder, std::string& workFolder,
                     std::string* error = nullptr);

// Replaces the work folder's script with the composition script of the final encode.
int WriteSlideshowScript(const MakeJob& job, const std::string& programFolder, const std::string& workFolder);

// Replaces the work folder's script with the preview composition script (music mixed in).
int WritePreviewScript(const MakeJob& job, const std::string& programFolder, const std::string& workFolder);

}  // namespace velora
