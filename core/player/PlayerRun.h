// The whole run of vplay: load the script, then show it in a window, or, without a display and
// with a frame limit, produce the frames all the same. Returns the exit code.
#pragma once

#include "core/player/PlayerOptions.h"

namespace vplay {

// 0: played (window closed, or the frame limit reached); 1: the script or the display failed.
int RunPlayer(const PlayerOptions& options);

}  // namespace vplay
