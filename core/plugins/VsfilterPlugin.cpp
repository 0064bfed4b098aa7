// vsfilter.dll: subtitles burnt into the picture.
#include "core/avs/PluginApi.h"
#include "core/plugins/TextSubClip.h"

extern "C" VCORE_PLUGIN_EXPORT void VeloraPluginInit(vcore::FunctionRegistrar* registrar, vcore::ScriptEnvironment*) {
    // charset only chose a Windows code page for files without a byte-order mark; libass reads
    // UTF-8, which is what our subtitle files hold, so it is accepted and not used.
    registrar->addFunction("TextSub", "cs[charset]i[fps]f", [](const vcore::Arguments& args, vcore::ScriptEnvironment&) {
        return vcore::Value(vcore::ClipRef(
            std::make_shared<vcore::plugins::TextSubClip>(args.asClip(0), args.asString(1, ""), args.asFloat(3, -1.0f))));
    });
}
