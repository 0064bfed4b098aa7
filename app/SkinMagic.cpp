/*
 * Each skinning call ignores its argument, does nothing and returns 1.
 */
#include "app/SkinMagic.h"

namespace velora {

int SkinInit(const std::string&) { return 1; }
int SkinLoad(const std::string&) { return 1; }
int SkinApplyTo(const std::string&) { return 1; }
int SkinExit() { return 1; }

}  // namespace velora
