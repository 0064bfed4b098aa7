// Small scripts evaluated by the engine (values, functions, clips without frames): an error,
// never a crash. Scripts that could read or write files are skipped, so the fuzzer only
// exercises the language and the filters' construction.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/avs/ScriptEnvironment.h"

namespace {

bool MayTouchFiles(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* word : {"import", "loadplugin", "eval", "image", "writefile"})
        if (text.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2048) return 0;
    const std::string source(reinterpret_cast<const char*>(data), size);
    if (MayTouchFiles(source)) return 0;
    try {
        auto env = std::make_shared<vcore::ScriptEnvironment>();
        env->evaluateText(source, "fuzz.avs");
    } catch (const vcore::Error&) {
    }
    return 0;
}
