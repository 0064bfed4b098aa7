// The conversion core's command line: classic FFmpeg option words, read in command-line order
// into one EncodeSettings (a later word overrides an earlier one, a later -target every value
// of its standard).
#pragma once

#include "core/encode/EncodeSettings.h"

#include <string>
#include <vector>

namespace vcore {

// The first argument of every run; anything else is not a request meant for this program.
inline constexpr const char* kConversionCoreMarker = "velora-conversion-core";

// args are the words after the marker. Throws vcore::Error naming the word that is wrong.
EncodeSettings ParseOptionWords(const std::vector<std::string>& args);

// Number parsers shared with the target table and the tests.
int64_t ParseBitrate(const std::string& text);    // "1150000", "768k", "10M", "12.20k"
Rational ParseFrameRate(const std::string& text); // "25.00", "29.97" (exact NTSC rate), "30000/1001"

}  // namespace vcore
