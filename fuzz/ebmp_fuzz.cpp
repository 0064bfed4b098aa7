// The ebmp frame-file reader on any bytes: header, then the planes.
#include <cstddef>
#include <cstdint>

#include "FuzzFile.h"
#include "core/filters/Ebmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WriteFuzzFile(data, size, ".ebmp");
    try {
        vcore::ReadEbmpFacts(path);
        vcore::ReadEbmp(path);
    } catch (const vcore::Error&) {
    }
    return 0;
}
