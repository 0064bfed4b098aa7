// zoom.dll: pictures growing from or shrinking into the centre of the frame.
#include "core/avs/PluginApi.h"
#include "core/plugins/ZoomTransition.h"

extern "C" VCORE_PLUGIN_EXPORT void VeloraPluginInit(vcore::FunctionRegistrar* registrar, vcore::ScriptEnvironment*) {
    registrar->addFunction(
        "ZoomCenter", "cci[start_scale]f[end_scale]f", [](const vcore::Arguments& args, vcore::ScriptEnvironment&) {
            return vcore::Value(vcore::ClipRef(std::make_shared<vcore::plugins::ZoomTransition>(
                args.asClip(0), args.asClip(1), args.asInt(2, 0), args.asFloat(3, 0.0f), args.asFloat(4, 1.0f))));
        });
}
