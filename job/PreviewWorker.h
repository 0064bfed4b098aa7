// The preview worker: prepares the frames and the preview script (the music mixed into the
// script itself), starts the player from the program folder on the script and waits until the
// player is closed; then the work folder goes. The editing controls stay disabled while the
// player runs, though the bar already shows "100 percent complete...". A stop through the
// encoder ends the frame pass or closes the player; the work folder goes then too.
#pragma once

#include <string>

#include "job/WorkerContext.h"

namespace velora {

constexpr const char* kPlayerName = "vplay";

// The player's parameter text: the preview script's path in double quotes.
std::string PlayerParameters(const std::string& workFolder);

// The whole preview worker on the calling thread; 1 when the player was asked to play the
// script, 0 when a preparing step failed.
int RunPreviewWorker(WorkerContext& context);

}  // namespace velora
