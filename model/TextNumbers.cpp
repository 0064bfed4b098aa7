/*
 * Reads numbers without the locale. Integers use a fixed whitespace set and a hand-written digit
 * loop that saturates. Decimals go to std::from_chars after the leading space and an optional '+'
 * are dropped. Doubles are cast to int with clamping. None of them throws; text that is no number
 * gives 0.
 */
#include "model/TextNumbers.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <limits>

namespace velora {

namespace {

// A fixed set rather than isspace, whose answer depends on the locale.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view SkipSpace(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    return text.substr(i);
}

}  // namespace

int LeadingInteger(std::string_view text) {
    text = SkipSpace(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    long long value = 0;
    // The limit is INT_MAX + 1 so that negating it lands exactly on INT_MIN. Clamping inside the
    // loop also keeps a long digit run from overflowing long long: "-99999999999" gives
    // -2147483648.
    const long long limit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    for (char c : text) {
        if (!IsDigit(c)) break;
        value = value * 10 + (c - '0');
        if (value > limit) value = limit;
    }
    if (negative) value = -value;
    // Only a positive value can exceed INT_MAX here, since the limit is at most INT_MAX + 1.
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

double LeadingDecimal(std::string_view text) {
    text = SkipSpace(text);
    // from_chars takes a minus sign but no plus sign.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    double value = 0;
    // Neither a number nor one inside the double range: no sensible value, so 0.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return 0;
    return value;
}

int TruncateToInt(double value) {
    if (std::isnan(value)) return 0;
    // INT_MAX is exact as a double, so >= catches every value the cast could not hold.
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace velora
