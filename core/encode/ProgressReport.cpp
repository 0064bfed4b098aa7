/*
 * Writes progress blocks either to a file it creates or to an already open descriptor named by
 * "pipe:<n>", and skips any block whose thousandths have not changed. A failed write switches
 * reporting off for the rest of the run instead of throwing.
 */
#include "core/encode/ProgressReport.h"

#include "core/avs/Clip.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vcore {

namespace {

constexpr const char* kPipePrefix = "pipe:";

// "pipe:" alone is the standard output, as in FFmpeg.
int PipeDescriptor(const std::string& target) {
    const std::string number = target.substr(std::strlen(kPipePrefix));
    if (number.empty()) return STDOUT_FILENO;
    char* end = nullptr;
    const long fd = std::strtol(number.c_str(), &end, 10);
    // The whole remainder must be the digits of a number from 0 to 1048576, so "pipe:2" gives 2
    // while "pipe:2x" or "pipe:-1" throws.
    if (*end != '\0' || fd < 0 || fd > 1 << 20) throw Error("-progress: '" + target + "' is not a pipe number");
    return int(fd);
}

}  // namespace

ProgressReport::ProgressReport(const std::string& target) {
    if (target.empty()) return;
    if (target.rfind(kPipePrefix, 0) == 0) {
        fd_ = PipeDescriptor(target);
        // A reader that closes its end must not end the run.
        std::signal(SIGPIPE, SIG_IGN);
        return;
    }
    fd_ = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) throw Error("cannot write the progress to '" + target + "': " + std::strerror(errno));
    ownsFd_ = true;
}

ProgressReport::~ProgressReport() {
    // A descriptor taken from "pipe:" belongs to the caller and stays open.
    if (ownsFd_) close(fd_);
}

void ProgressReport::Frames(int64_t done, int64_t total) {
    // With 121 of 500 done this is 242. Because lastShare_ starts at -1, the first call always
    // writes, and a total of 0 writes only once.
    const int64_t share = total > 0 ? done * 1000 / total : 0;
    if (share == lastShare_) return;
    lastShare_ = share;
    Write(done, total, "continue");
}

void ProgressReport::End(int64_t done, int64_t total) { Write(done, total, "end"); }

void ProgressReport::Write(int64_t done, int64_t total, const char* state) {
    if (fd_ < 0) return;
    const std::string block = "frame=" + std::to_string(done) + "\ntotal_frames=" + std::to_string(total) +
                              "\nprogress=" + state + "\n";
    // A reader that went away costs the report, never the run.
    size_t written = 0;
    // Loops over partial writes and retries a write that a signal interrupted.
    while (written < block.size()) {
        const ssize_t n = write(fd_, block.data() + written, block.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (ownsFd_) close(fd_);
            fd_ = -1;
            return;
        }
        written += size_t(n);
    }
}

}  // namespace vcore
