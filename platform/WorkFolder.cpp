#include "platform/WorkFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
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

// The work folders this process holds, each by an open descriptor of its marker that carries
// the lock. A making takes one folder at a time; a preview and a making never run together.
class HeldFolders {
public:
    enum class Hold { Held, Busy, Gone };

    Hold Take(const fs::path& folder) {
        std::lock_guard guard(lock_);
        const std::string key = folder.string();
        const fs::path marker = folder / kWorkFolderMarker;
        if (auto held = held_.find(key); held != held_.end()) {
            // Still the same marker: this process holds the folder already (an earlier making
            // whose end did not release it). A marker made anew since is locked afresh, and a
            // forked child holds nothing of its parent's.
            if (held->second.owner == getpid() && SameFile(held->second.fd, marker)) return Hold::Held;
            close(held->second.fd);
            held_.erase(held);
        }
        const int fd = open(marker.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return Hold::Gone;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return Hold::Busy;
        }
        // The making that held it may have deleted the folder between our open and our lock.
        if (!SameFile(fd, marker)) {
            close(fd);
            return Hold::Gone;
        }
        held_[key] = {fd, getpid()};
        return Hold::Held;
    }

    void Release(const fs::path& folder) {
        std::lock_guard guard(lock_);
        if (auto held = held_.find(folder.string()); held != held_.end()) {
            close(held->second.fd);
            held_.erase(held);
        }
    }

private:
    static bool SameFile(int fd, const fs::path& path) {
        struct stat opened {}, named {};
        return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
               opened.st_ino == named.st_ino;
    }

    struct Lock {
        int fd;
        pid_t owner;
    };
    std::mutex lock_;
    std::map<std::string, Lock> held_;
};

HeldFolders& Held() {
    static HeldFolders folders;
    return folders;
}

enum class Created { Yes, Exists, Failed };

// A new work folder appears with its marker in one step: it is made and marked under a hidden
// name beside its place and then renamed there, so another making starting at the same moment
// never sees it unmarked (and never takes it for a folder of the user's).
Created CreateMarkedFolder(const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (!IsRealFolder(path.parent_path())) return Created::Failed;
    std::string fresh = (path.parent_path() / ("." + path.filename().string() + ".new-XXXXXX")).string();
    if (!mkdtemp(fresh.data())) return Created::Failed;
    fs::permissions(fresh, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec, ec);
    if (!WriteMarker(fresh)) {
        DeleteFolderTree(fresh);
        return Created::Failed;
    }
    // Never over anything: an empty folder of the user's that appeared meanwhile stays.
    int moved = renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) moved = Exists(path) ? -1 : std::rename(fresh.c_str(), path.c_str());
    if (moved == 0) return Created::Yes;
    const bool taken = Exists(path);
    DeleteFolderTree(fresh);
    return taken ? Created::Exists : Created::Failed;
}

}  // namespace

std::string EnclosingWorkFolder(const std::string& folder) {
    std::error_code ec;
    fs::path path = fs::absolute(WithoutTrailingSeparator(folder), ec).lexically_normal();
    if (ec) return {};
    if (!path.has_filename()) path = path.parent_path();
    for (; !path.empty(); path = path.parent_path()) {
        if (IsWorkFolder(path.string())) return path.string();
        if (path == path.root_path()) break;
    }
    return {};
}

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
    // An output folder inside an earlier work folder would be deleted, video and all, by the
    // next making into the folder that holds that work folder.
    if (!EnclosingWorkFolder(path.parent_path().string()).empty()) return WorkFolderState::InsideWorkFolder;
    // Twice at most: a making that ends just now may delete the folder under our hands.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Another making may create it at the same moment; then the lock decides.
        if (!Exists(path) && CreateMarkedFolder(path) == Created::Failed) return WorkFolderState::CannotCreate;
        if (!IsWorkFolder(path)) return WorkFolderState::NotOurs;
        switch (Held().Take(path)) {
        case HeldFolders::Hold::Busy:
            return WorkFolderState::InUse;
        case HeldFolders::Hold::Gone:
            continue;
        case HeldFolders::Hold::Held:
            // A leftover that cannot be removed stays, and the folder is reused.
            DeleteEntries(path, kWorkFolderMarker);
            return WriteMarker(path) ? WorkFolderState::Ready : WorkFolderState::CannotCreate;
        }
    }
    return WorkFolderState::CannotCreate;
}

void ReleaseWorkFolder(const std::string& folder) { Held().Release(WithoutTrailingSeparator(folder)); }

bool DeleteWorkFolder(const std::string& folder) {
    const fs::path path = WithoutTrailingSeparator(folder);
    if (!Exists(path)) {
        Held().Release(path);
        return true;
    }
    if (!IsWorkFolder(path)) return false;
    // Never the folder of a making that is still running.
    if (Held().Take(path) == HeldFolders::Hold::Busy) return false;
    const bool emptied = DeleteEntries(path, kWorkFolderMarker);
    if (emptied) {
        std::error_code ec;
        fs::remove(path / kWorkFolderMarker, ec);
        fs::remove(path, ec);
    }
    Held().Release(path);
    return emptied && !Exists(path);
}

}  // namespace velora::platform
