#include "COMMON/OutputReservation.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "COMMON/FamilyProfiles.h"
#include "model/Families.h"
#include "COMMON/FlashPage.h"

namespace velora {

namespace {

// 0 when the file was created, else the errno.
int CreateExclusively(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    close(fd);
    return 0;
}

}  // namespace

bool OutputReservation::Reserve(const MakeJob& job, int number) {
    // An earlier reservation that nobody settled is forgotten, never removed: it may hold a
    // finished video by now.
    paths_.clear();
    failedPath_.clear();
    failedError_ = 0;
    const char* extension = OutputExtension(job);
    if (!extension) {
        failedError_ = EINVAL;
        return false;
    }
    const std::string base = std::string(job.outputPath) + std::to_string(number);
    std::vector<std::string> wanted = {base + extension};
    if (job.formatFamily == NumberOf(Family::Flash)) wanted.push_back(base + kFlashPageSuffix);
    for (const std::string& path : wanted) {
        if (const int error = CreateExclusively(path); error != 0) {
            Discard();
            failedPath_ = path;
            failedError_ = error;
            return false;
        }
        paths_.push_back(path);
    }
    return true;
}

void OutputReservation::Discard() {
    for (const std::string& path : paths_) std::remove(path.c_str());
    paths_.clear();
}

}  // namespace velora
