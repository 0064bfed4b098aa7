// The six disc standards of -target (VCD, SVCD, DVD in PAL and NTSC): every value each one
// fixes, applied over what the command line said before it.
#pragma once

#include "core/encode/EncodeSettings.h"

#include <string>

namespace vcore {

// "pal-dvd", "ntsc-vcd", ... ; a name without "pal-"/"ntsc-"/"film-" takes the norm from the
// frame rate asked so far. Throws vcore::Error for an unknown standard.
void ApplyTarget(EncodeSettings& settings, const std::string& name);

}  // namespace vcore
