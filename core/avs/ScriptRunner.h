// Entry point of the script engine for the conversion core's front end and the player.
#pragma once

#include <memory>
#include <string>

#include "core/avs/Clip.h"

namespace vcore {
class ScriptEnvironment;
struct LoadedScript { std::shared_ptr<ScriptEnvironment> env; ClipRef clip; };
// Evaluates the script file; the clip is its return value. Throws vcore::Error whose message
// names the file, line and column for script errors.
LoadedScript LoadScriptFile(const std::string& path);
}
