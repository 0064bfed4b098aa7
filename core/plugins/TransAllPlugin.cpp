// TransAll.dll: the sliding transitions of the transition scripts.
#include "core/avs/PluginApi.h"
#include "core/plugins/MoveTransition.h"

// Registers TransMove under the argument types ccisb. The lambda passes the two clips, int, string
// and bool in order to MoveTransition and returns it as a clip Value.
extern "C" VCORE_PLUGIN_EXPORT void VeloraPluginInit(vcore::FunctionRegistrar* registrar, vcore::ScriptEnvironment*) {
    registrar->addFunction("TransMove", "ccisb", [](const vcore::Arguments& args, vcore::ScriptEnvironment&) {
        return vcore::Value(vcore::ClipRef(std::make_shared<vcore::plugins::MoveTransition>(
            args.asClip(0), args.asClip(1), args.asInt(2, 0), args.asString(3, ""), args.asBool(4, true))));
    });
}
