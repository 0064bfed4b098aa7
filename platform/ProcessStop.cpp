#include "platform/ProcessStop.h"

#include <fcntl.h>
#include <unistd.h>

namespace velora::platform {

ProcessStop::ProcessStop() {
    // Without the pipe a runner still sees Requested() between programs; it only cannot be woken.
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
}

ProcessStop::~ProcessStop() {
    for (int fd : pipe_)
        if (fd >= 0) close(fd);
}

void ProcessStop::Request() {
    requested_.store(true);
    if (pipe_[1] >= 0) {
        const char wake = 1;
        // A full pipe already wakes every reader.
        [[maybe_unused]] const ssize_t written = write(pipe_[1], &wake, 1);
    }
}

void ProcessStop::Reset() {
    requested_.store(false);
    char drain[64];
    if (pipe_[0] >= 0)
        while (read(pipe_[0], drain, sizeof drain) > 0) {
        }
}

}  // namespace velora::platform
