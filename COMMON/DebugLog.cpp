/*
 * Keeps one process-wide debug log behind a mutex in a function-local static state. DebugLogOpen
 * records the folder and opens the file, truncating it. DebugLogWrite opens the file lazily when
 * it is closed, and falls back on the executable's folder if no folder was ever given. Every write
 * is flushed at once.
 */
#include "COMMON/DebugLog.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/Paths.h"

namespace velora {

namespace {

struct DebugLogState {
    std::mutex lock;
    std::FILE* file = nullptr;
    std::string folder;
    bool folderKnown = false;
};

DebugLogState& State() {
    static DebugLogState state;
    return state;
}

std::string ExecutableFolder() {
    std::error_code error;
    // This relies on the Linux /proc link; if it fails, the folder stays empty and the log opens
    // relative to the current directory.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return executable.parent_path().string() + platform::kPathSeparator;
}

bool OpenLocked(DebugLogState& state) {
    if (state.file) std::fclose(state.file);
    // The "w" mode empties the file on every open, reopens after a close included; the caller must
    // hold state.lock.
    state.file = std::fopen((state.folder + kDebugLogName).c_str(), "w");
    return state.file != nullptr;
}

}  // namespace

bool DebugLogOpen(const std::string& folder) {
    DebugLogState& state = State();
    std::lock_guard guard(state.lock);
    state.folder = folder;
    state.folderKnown = true;
    return OpenLocked(state);
}

void DebugLogWrite(const char* text) {
    if (!text) return;
    DebugLogState& state = State();
    std::lock_guard guard(state.lock);
    if (!state.file) {
        // folderKnown makes the executable's folder be looked up at most once; a folder given to
        // DebugLogOpen wins over it.
        if (!state.folderKnown) {
            state.folder = ExecutableFolder();
            state.folderKnown = true;
        }
        if (!OpenLocked(state)) return;
    }
    std::fputs(text, state.file);
    std::fflush(state.file);
}

void DebugLogClose() {
    DebugLogState& state = State();
    std::lock_guard guard(state.lock);
    if (state.file) std::fclose(state.file);
    state.file = nullptr;
}

}  // namespace velora
