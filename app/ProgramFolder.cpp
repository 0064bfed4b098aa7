/*
 * Finds the running executable's folder by reading the /proc/self/exe link and cutting its path
 * after the last slash.
 */
#include "app/ProgramFolder.h"

#include <filesystem>
#include <system_error>

namespace velora {

std::string FolderOfExecutable(const std::string& executablePath) {
    const size_t slash = executablePath.rfind('/');
    // A path without any slash yields an empty folder.
    if (slash == std::string::npos) return std::string();
    return executablePath.substr(0, slash + 1);
}

std::string ProgramFolder() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::string();
    return FolderOfExecutable(executable.string());
}

}  // namespace velora
