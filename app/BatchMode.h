// Making a slideshow without a window:
//   velora --batch SLIDES --output DIR [--format N] [--music FILE] [--video-codec T] ...
// The options go through the window's own option model (family defaults, then the video codec
// rule, then the audio codec rule, then the other lists), the job is built by the window's job
// building and carried out by the same making worker, with a console in place of the window.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/BatchArguments.h"
#include "platform/Process.h"
#include "platform/SystemTimeouts.h"
#include "model/OptionModel.h"

namespace velora {

struct BatchEnvironment {
    std::string programFolder;                         // ends in '/'; empty: the executable's folder
    platform::ProcessRunner* processes = nullptr;      // runs the conversion core; null: the real one
    platform::SystemTimeouts* timeouts = nullptr;      // null: the session's
    std::function<int(const std::string&)> shellOpen;  // opens the output folder; null: the shell's
    bool terminal = false;       // the error stream is a terminal: the progress is a bar redrawn in place
    bool stopOnSignals = false;  // SIGINT, SIGTERM, SIGHUP stop the making (the real program only)
};

// Selects the command line's options in model for output format list index `format`: the
// family defaults, then the codecs with their rules, then the other lists and the volume.
// Returns an empty text, or what is wrong (a text that is not in its list, with the valid texts).
std::string ApplyBatchOptions(OptionModel& model, int format, const BatchArguments& arguments);

// words: the command line after "--batch". Returns the exit code (kBatch...); a making stopped
// by a signal returns 128 + the signal, as a shell reports a program ended by it, after the
// conversion core has ended and the partial video and the work folder are gone.
int RunBatchMode(const std::vector<std::string>& words, const BatchEnvironment& environment, std::ostream& out,
                 std::ostream& err);

}  // namespace velora
