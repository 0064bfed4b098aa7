// The skinning library's four calls. The program draws with the desktop's own style, so the
// calls are accepted and do nothing; they stay so the start-up and exit keep their order and a
// real skin could be plugged in at these points.
#pragma once

#include <string>

namespace velora {

// Registers the program (or a worker thread) with its title.
int SkinInit(const std::string& productTitle);
// Loads the skin file.
int SkinLoad(const std::string& skinFile);
// Skins every window of the given kind ("Dialog").
int SkinApplyTo(const std::string& windowKind);
// Releases the library at exit.
int SkinExit();

constexpr const char* kSkinFileName = "corona.smf";

}  // namespace velora
