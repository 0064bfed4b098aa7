#include "COMMON/ArgumentText.h"

#include <charconv>

namespace velora {

std::string TwoDecimals(double value) {
    // Wide enough for the largest double written out in full.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return std::string(text, result.ptr);
}

std::string Decimal(long long value) { return std::to_string(value); }

}  // namespace velora
