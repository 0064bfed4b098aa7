#include "core/avs/ScriptRunner.h"

#include <filesystem>
#include <thread>

#include "core/avs/DecodeAhead.h"
#include "core/avs/ScriptEnvironment.h"

namespace vcore {

LoadedScript LoadScriptFile(const std::string& path) {
    if (!std::filesystem::exists(path)) throw Error("Cannot open the script \"" + path + "\": no such file");
    auto env = std::make_shared<ScriptEnvironment>();
    Value result = env->runFile(path);
    if (!IsClip(result)) throw Error("The script's return value was not a video clip (" + path + ")");
    // Every picture the script names is known now: decode them ahead on both cores.
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    env->decodeAhead()->start(int(std::min(cores, 4u)));
    return LoadedScript{env, std::get<ClipRef>(result)};
}

}  // namespace vcore
