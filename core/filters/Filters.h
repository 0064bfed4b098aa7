// One registration function per built-in filter file.
#pragma once

#include "core/avs/PluginApi.h"

namespace vcore {

using FilterRegistration = void (*)(FunctionRegistrar&);

inline constexpr FilterRegistration kBuiltinFilters[] = {
};

}  // namespace vcore
