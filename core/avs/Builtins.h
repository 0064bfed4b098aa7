// Registration of everything the language offers without a plugin: the language functions
// (Import, LoadPlugin, Eval, Defined ...), the scalar functions and the built-in filters.
#pragma once

#include "core/avs/PluginApi.h"

namespace vcore {

void RegisterLanguageFunctions(FunctionRegistrar& registrar);
void RegisterScalarFunctions(FunctionRegistrar& registrar);
void RegisterBuiltinFilters(FunctionRegistrar& registrar);  // core/filters

}  // namespace vcore
