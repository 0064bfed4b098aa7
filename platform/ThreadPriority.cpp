#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velora::platform {

void LowerCurrentThreadToIdle() {
    // On Linux a thread id given to setpriority changes that thread alone.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, tid, 19);
}

}  // namespace velora::platform
