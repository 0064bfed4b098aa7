// vcore.exe: the conversion core. Reads a classic FFmpeg-style command line after the marker
// argument, evaluates the script input with our engine, and writes the output file.
#include "core/encode/EncodeJob.h"
#include "core/encode/OptionWords.h"
#include "core/encode/OutputFile.h"
#include "core/encode/ScriptInput.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Usage errors exit with 2; anything thrown during parsing, opening or encoding exits with 1.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void printUsage() {
    std::cerr << "usage: vcore.exe " << vcore::kConversionCoreMarker
              << " [-i <input>]... [options] -y <output>\n"
                 "  inputs ending in .avs are scripts; any other input gives the sound\n";
}

}  // namespace

int main(int argc, char** argv) {
    // argv[1] must equal the marker exactly; everything after it is the option list.
    if (argc < 2 || std::strcmp(argv[1], vcore::kConversionCoreMarker) != 0) {
        printUsage();
        return kExitUsage;
    }
    // Installed before any input is opened or output written.
    vcore::RemovePartialOutputOnSignals();
    // Only FFmpeg's errors reach stderr, beside the core's own note and error lines.
    av_log_set_level(AV_LOG_ERROR);
    auto note = [](const std::string& text) { std::cerr << "vcore: note: " << text << "\n"; };
    try {
        std::vector<std::string> args(argv + 2, argv + argc);
        // Options are parsed in full, then inputs are opened, then the encode runs; a failure at
        // any step stops the rest.
        vcore::EncodeSettings settings = vcore::ParseOptionWords(args);
        vcore::EncodeInputs inputs = vcore::OpenInputs(settings);
        vcore::RunEncode(settings, inputs, note);
    } catch (const std::exception& e) {
        std::cerr << "vcore: error: " << e.what() << "\n";
        return kExitFailure;
    }
    return 0;
}
