// mpaSource.dll: the background music, from any sound file FFmpeg reads.
#include "core/avs/PluginApi.h"
#include "core/plugins/MpaSourceClip.h"

extern "C" VCORE_PLUGIN_EXPORT void VeloraPluginInit(vcore::FunctionRegistrar* registrar, vcore::ScriptEnvironment*) {
    registrar->addFunction("MPASource", "s[normalize]b", [](const vcore::Arguments& args, vcore::ScriptEnvironment&) {
        return vcore::Value(vcore::ClipRef(
            std::make_shared<vcore::plugins::MpaSourceClip>(args.asString(0, ""), args.asBool(1, false))));
    });
}
