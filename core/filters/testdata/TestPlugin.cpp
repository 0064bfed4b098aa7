// A plugin library for the tests: proves LoadPlugin, typed signatures and calls back into the
// environment, without the real plugins.
#include "core/avs/PluginApi.h"
#include "core/avs/ScriptEnvironment.h"

extern "C" VCORE_PLUGIN_EXPORT void VeloraPluginInit(vcore::FunctionRegistrar* registrar, vcore::ScriptEnvironment*) {
    registrar->addFunction("TestPluginTwice", "i", [](const vcore::Arguments& args, vcore::ScriptEnvironment&) -> vcore::Value {
        return args.asInt(0, 0) * 2;
    });
    // Calls a built-in through the environment, as the transition plugins do.
    registrar->addFunction("TestPluginFirstFrame", "c", [](const vcore::Arguments& args, vcore::ScriptEnvironment& env) {
        return env.invoke("Trim", {args[0], 0, -1});
    });
}
