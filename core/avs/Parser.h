// Builds the tree of a script from its tokens. Function definitions are collected apart from
// the statements so they can be registered before the script runs.
#pragma once

#include <string>

#include "core/avs/Ast.h"

namespace vcore {

// Throws vcore::Error naming the file, line and column on a syntax error.
ParsedScript ParseScript(const std::string& source, const std::string& fileName);

}  // namespace vcore
