#pragma once

namespace velora::platform {

// Lowers the calling thread to the idle end of the scheduler (nice 19). Processes the thread
// starts afterwards inherit it, so the conversion core never competes with the desktop.
void LowerCurrentThreadToIdle();

}  // namespace velora::platform
