// Small scripts evaluated by the engine (values, functions, clips without frames): an error,
// never a crash. Scripts that name plugins, pictures or written files are skipped, so the
// fuzzer exercises the language and the filters' construction. Each input is run as the file
// self.avs in a folder of the fuzzer's own (the current directory while it runs), so that
// Import and Eval can recurse through it up to the nesting limit.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/avs/ScriptEnvironment.h"

namespace {

bool MayTouchFiles(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* word : {"loadplugin", "image", "writefile"})
        if (text.find(word) != std::string::npos) return true;
    return false;
}

const std::filesystem::path& OwnFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("velora-eval-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2048) return 0;
    const std::string source(reinterpret_cast<const char*>(data), size);
    if (MayTouchFiles(source)) return 0;
    const std::string self = (OwnFolder() / "self.avs").string();
    std::ofstream(self, std::ios::binary | std::ios::trunc) << source;
    try {
        auto env = std::make_shared<vcore::ScriptEnvironment>();
        env->runFile(self);
    } catch (const vcore::Error&) {
    }
    return 0;
}
