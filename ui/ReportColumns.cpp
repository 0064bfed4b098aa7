/*
 * Parses column-description text into layouts and orders two cells for sorting. Both are built
 * from helpers in the anonymous namespace: a split that drops empty pieces and a lenient
 * leading-integer read. CompareCells uses three cell readers in turn: hexadecimal, a number with
 * an optional per-cent sign, and date/time. If none of them fits both cells, it falls back to
 * plain bytes.
 */
#include "ui/ReportColumns.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <optional>

namespace velora {
namespace {

// Example: ";;a;b;" split at ';' gives {"a","b"}. The loop runs while start <= size, so the piece
// after the last separator is still seen. When start equals size, that piece is empty and is
// skipped.
std::vector<std::string> SplitSkippingEmpty(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Leading blanks skipped, then an optional sign and decimal digits; 0 when there are none.
int LeadingInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    int value = 0;
    // The '+' is stepped over because from_chars accepts '-' but not '+'. With no digits or an
    // out-of-range value, value stays 0: " 65" reads 65, "abc" reads 0.
    std::from_chars(text.data() + i + (i < text.size() && text[i] == '+'),
                    text.data() + text.size(), value);
    return value;
}

bool IsHex(const std::string& text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (!std::isxdigit(c)) return false;
    return true;
}

// Exact for any number of digits: without leading zeros, the longer number is the larger,
// and equally long ones compare digit by digit.
int CompareHex(const std::string& a, const std::string& b) {
    auto significant = [](const std::string& text) {
        size_t first = text.find_first_not_of('0');
        std::string digits = first == std::string::npos ? "" : text.substr(first);
        for (char& c : digits) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return digits;
    };
    std::string x = significant(a), y = significant(b);
    // Leading zeros are dropped and case folded first, so "00ff" and "FF" both become "ff" and
    // compare equal, and "000" equals "0".
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    return x.compare(y) < 0 ? -1 : (x == y ? 0 : 1);
}

std::optional<double> NumberWithOptionalPercent(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* end = text.data() + text.size();
    // Only one trailing '%' is dropped. In "3%%" one '%' remains before end, so stop != end
    // rejects it.
    if (text.back() == '%') --end;
    double value = 0;
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || std::isnan(value)) return std::nullopt;
    return value;
}

// Date and time as the user's locale writes them, or the ISO forms.
std::optional<std::time_t> DateTime(const std::string& text) {
    static const char* const kFormats[] = {"%c",          "%x %X",          "%x %H:%M",
                                           "%x",          "%Y-%m-%d %H:%M:%S", "%Y-%m-%d %H:%M",
                                           "%Y-%m-%d",    "%X"};
    if (text.empty()) return std::nullopt;
    for (const char* format : kFormats) {
        std::tm moment{};
        // Day 1 and year 1970 fill fields a format leaves unset, so a time-only "%X" still gives
        // mktime a valid date.
        moment.tm_mday = 1;
        moment.tm_year = 70;
        const char* stop = strptime(text.c_str(), format, &moment);
        // A format counts only if it consumes the whole text; otherwise the next format is tried.
        if (stop && *stop == '\0') {
            moment.tm_isdst = -1;
            return std::mktime(&moment);
        }
    }
    return std::nullopt;
}

template <typename T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

std::vector<ColumnLayout> ParseColumnText(const std::string& text) {
    std::vector<ColumnLayout> columns;
    for (const std::string& description : SplitSkippingEmpty(text, ';')) {
        std::vector<std::string> fields = SplitSkippingEmpty(description, ',');
        if (fields.empty()) continue;
        ColumnLayout column;
        column.heading = fields[0];
        if (fields.size() > 1) column.width = LeadingInteger(fields[1]);
        if (fields.size() > 2) {
            if (fields[2] == "1") column.alignment = ColumnAlignment::Center;
            if (fields[2] == "2") column.alignment = ColumnAlignment::Right;
        }
        columns.push_back(column);
    }
    return columns;
}

int CompareCells(const std::string& a, const std::string& b) {
    // Hex is tried first, so decimal integers such as "10" and "4" compare as hexadecimal values,
    // which keeps their numeric order. "-1" and "2.5" are not hex and fall through to the number
    // reader.
    if (IsHex(a) && IsHex(b)) return CompareHex(a, b);
    auto numberA = NumberWithOptionalPercent(a), numberB = NumberWithOptionalPercent(b);
    if (numberA && numberB) return Order(*numberA, *numberB);
    auto timeA = DateTime(a), timeB = DateTime(b);
    if (timeA && timeB) return Order(*timeA, *timeB);
    // Byte order puts upper case before lower case, so "B.jpg" comes before "a.jpg", and an empty
    // cell comes first.
    int bytes = std::strcmp(a.c_str(), b.c_str());
    return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

}  // namespace velora
