/*
 * Finds systemctl by walking $PATH and asks it to power off through an injected ProcessRunner. The
 * request counts as accepted only when the program started and exited with 0.
 */
#include "platform/Shutdown.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace velora::platform {

std::string SystemctlPath() {
    const char* path = std::getenv("PATH");
    // A missing $PATH is treated as empty, which falls through to the fixed default path.
    std::string_view entries = path ? path : "";
    while (!entries.empty()) {
        const size_t colon = entries.find(':');
        const std::string_view folder = entries.substr(0, colon);
        // For "/a::/b" the loop sees "/a", then "", which is skipped, then "/b"; the last entry
        // has no colon and empties the rest.
        entries = colon == std::string_view::npos ? std::string_view() : entries.substr(colon + 1);
        if (folder.empty()) continue;  // the current folder is never searched for a system tool
        std::string candidate = std::string(folder) + "/systemctl";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "/usr/bin/systemctl";
}

SystemctlShutdown::SystemctlShutdown(ProcessRunner& processes) : processes_(processes) {}

bool SystemctlShutdown::RequestShutdown() {
    ProcessRequest request;
    request.program = SystemctlPath();
    request.parameters = "poweroff";
    const ProcessOutcome outcome = processes_.RunAndWait(request);
    return outcome.started && outcome.exitCode == 0;
}

SystemShutdown& MachineShutdown() {
    static SystemctlShutdown shutdown;
    return shutdown;
}

}  // namespace velora::platform
