#include "COMMON/OutputReservation.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "COMMON/FamilyProfiles.h"
#include "COMMON/FlashPage.h"

namespace velora {

namespace {

bool CreateExclusively(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    close(fd);
    return true;
}

}  // namespace

bool OutputReservation::Reserve(const MakeJob& job, int number) {
    // An earlier reservation that nobody settled is forgotten, never removed: it may hold a
    // finished video by now.
    paths_.clear();
    const char* extension = OutputExtension(job);
    if (!extension) return false;
    const std::string base = std::string(job.outputPath) + std::to_string(number);
    std::vector<std::string> wanted = {base + extension};
    if (job.formatFamily == kFlashFamily) wanted.push_back(base + kFlashPageSuffix);
    for (const std::string& path : wanted) {
        if (!CreateExclusively(path)) {
            Discard();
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
