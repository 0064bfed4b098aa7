// Joining paths from parts with the platform's separator.
#pragma once

#include <string>

namespace velora::platform {

// The platform's separator, written wherever a path is joined from parts.
inline constexpr char kPathSeparator = '/';

// The folder with a separator at its end, ready for names to be appended. An empty text stays
// empty: no folder is not the root.
inline std::string WithTrailingSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != kPathSeparator) folder += kPathSeparator;
    return folder;
}

}  // namespace velora::platform
