// The table of built-in filters: each filter's file has one registration function.
#include "core/avs/Builtins.h"

#include "core/filters/Filters.h"

namespace vcore {

void RegisterBuiltinFilters(FunctionRegistrar& r) {
    for (auto registerFilter : kBuiltinFilters) registerFilter(r);
}

}  // namespace vcore
