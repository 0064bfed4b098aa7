// The program folder: the folder of the running executable, ending in a separator. Everything
// the program ships beside itself (the conversion core, the player, the plugins, bg.jpg) is
// found through it, never through the current folder.
#pragma once

#include <string>

namespace velora {

// Empty when the executable's path cannot be read.
std::string ProgramFolder();

// The folder of an executable path, ending in a separator.
std::string FolderOfExecutable(const std::string& executablePath);

}  // namespace velora
