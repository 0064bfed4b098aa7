#include "platform/WorkFolder.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace velora::platform {

namespace fs = std::filesystem;

namespace {

bool IsRealFolder(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Deletes every entry of a folder depth-first, except the entry named `keep`; a link is
// removed as a link. Returns true when every entry went.
bool DeleteEntries(const fs::path& folder, const std::string& keep) {
    bool allGone = true;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path entry = it->path();
        if (!keep.empty() && entry.filename() == keep) continue;
        if (IsRealFolder(entry)) {
            if (!DeleteEntries(entry, {})) allGone = false;
        }
        std::error_code removeError;
        if (!fs::remove(entry, removeError)) allGone = false;
    }
    if (ec) allGone = false;
    return allGone;
}

std::string WithoutTrailingSeparator(std::string path) {
    if (path.size() > 1 && path.back() == kPathSeparator) path.pop_back();
    return path;
}

bool WriteMarker(const fs::path& folder) {
    std::ofstream marker(folder / kWorkFolderMarker, std::ios::binary | std::ios::trunc);
    marker << "Velora work folder: it is deleted with everything in it by the next making.\n";
    return static_cast<bool>(marker);
}

}  // namespace

bool DeleteFolderTree(const std::string& folder) {
    const fs::path path = WithoutTrailingSeparator(folder);
    if (!Exists(path)) return true;
    if (!IsRealFolder(path)) return false;
    DeleteEntries(path, {});
    std::error_code ec;
    fs::remove(path, ec);
    return !Exists(path);
}

int CreateFolderPath(const std::string& path) {
    if (path.empty()) return 0;
    const fs::path folder = WithoutTrailingSeparator(path);
    if (Exists(folder)) return 0;
    std::error_code ec;
    fs::create_directories(folder, ec);
    return !ec && IsRealFolder(folder) ? 1 : 0;
}

bool IsWorkFolder(const std::string& folder) {
    const fs::path path = WithoutTrailingSeparator(folder);
    std::error_code ec;
    return IsRealFolder(path) &&
           fs::symlink_status(path / kWorkFolderMarker, ec).type() == fs::file_type::regular;
}

WorkFolderState PrepareWorkFolder(const std::string& folder) {
    const fs::path path = WithoutTrailingSeparator(folder);
    if (Exists(path)) {
        if (!IsWorkFolder(path)) return WorkFolderState::NotOurs;
        DeleteWorkFolder(path);  // a locked leftover keeps its marker and the folder is reused
    }
    if (!Exists(path) && CreateFolderPath(path) != 1) return WorkFolderState::CannotCreate;
    if (!IsRealFolder(path) || !WriteMarker(path)) return WorkFolderState::CannotCreate;
    return WorkFolderState::Ready;
}

bool DeleteWorkFolder(const std::string& folder) {
    const fs::path path = WithoutTrailingSeparator(folder);
    if (!Exists(path)) return true;
    if (!IsWorkFolder(path)) return false;
    if (!DeleteEntries(path, kWorkFolderMarker)) return false;
    std::error_code ec;
    fs::remove(path / kWorkFolderMarker, ec);
    fs::remove(path, ec);
    return !Exists(path);
}

}  // namespace velora::platform
