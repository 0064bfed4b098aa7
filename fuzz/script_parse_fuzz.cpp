// The script lexer and parser on any text: a malformed script is an error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/avs/Lexer.h"
#include "core/avs/Parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    const std::string name = "fuzz.avs";
    try {
        vcore::Tokenize(source, &name);
    } catch (const vcore::Error&) {
    }
    try {
        vcore::ParseScript(source, name);
    } catch (const vcore::Error&) {
    }
    return 0;
}
