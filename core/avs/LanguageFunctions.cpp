// Functions that act on the script itself rather than on values: Import, LoadPlugin, Eval,
// Defined, Default, SetMemoryMax.
#include <algorithm>

#include "core/avs/Builtins.h"
#include "core/avs/FrameCache.h"
#include "core/avs/ScriptEnvironment.h"

namespace vcore {

namespace {

// SetMemoryMax sizes the frame cache; the scripts ask for absurd amounts (100000000 MB), so the
// request is held within what a frame pass and an encode sensibly use.
constexpr int kMinCacheMB = 16;
constexpr int kMaxCacheMB = 256;

Value Import(const Arguments& args, ScriptEnvironment& env) {
    Value result;
    for (const Value& file : args.list(0)) result = env.runFile(std::get<std::string>(file));
    return result;
}

Value LoadPlugin(const Arguments& args, ScriptEnvironment& env) {
    for (const Value& file : args.list(0)) env.loadPlugin(std::get<std::string>(file));
    return Value{};
}

Value Eval(const Arguments& args, ScriptEnvironment& env) {
    return env.evaluateText(args.asString(0, ""), args.asString(1, "Eval"));
}

Value SetMemoryMax(const Arguments& args, ScriptEnvironment& env) {
    if (args.defined(0)) {
        int mb = std::clamp(args.asInt(0, 0), kMinCacheMB, kMaxCacheMB);
        env.frameCache()->setLimit(size_t(mb) << 20);
    }
    return int(env.frameCache()->limit() >> 20);
}

}  // namespace

void RegisterLanguageFunctions(FunctionRegistrar& r) {
    r.addFunction("Import", "s+", Import);
    r.addFunction("LoadPlugin", "s+", LoadPlugin);
    r.addFunction("Eval", "s[name]s", Eval);
    r.addFunction("Defined", ".", [](const Arguments& a, ScriptEnvironment&) -> Value { return a.defined(0); });
    r.addFunction("Default", "..", [](const Arguments& a, ScriptEnvironment&) -> Value { return a.defined(0) ? a[0] : a[1]; });
    r.addFunction("SetMemoryMax", "[]i", SetMemoryMax);
}

}  // namespace vcore
