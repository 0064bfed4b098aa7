#include "model/SlidesFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "model/SlideMotion.h"
#include "model/TransitionChoices.h"

namespace velora {

namespace {

std::vector<std::string> SplitAtTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

bool IsWholeSeconds(const std::string& text) {
    if (text.empty() || text.size() > 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// What is wrong with a field's text; empty when it is good.
using FieldCheck = std::string (*)(const std::string& text);

std::string NoCheck(const std::string&) { return {}; }

std::string CheckSeconds(const std::string& text) {
    return IsWholeSeconds(text) ? std::string() : "\"" + text + "\" is not a whole number of seconds";
}

std::string CheckTransitionName(const std::string& text) {
    return IsTransitionName(text) ? std::string() : "\"" + text + "\" can not be a transition name";
}

std::string CheckMotionName(const std::string& text) {
    SlideMotion motion;
    return ParseMotion(text, motion) ? std::string() : "\"" + text + "\" is not a motion";
}

// The optional fields after the picture path, in file order. A missing or empty field takes
// its default; a new field is one more row here, and older files, which end before it, keep
// reading as they did.
struct OptionalField {
    const char* name;
    std::string SlideRow::*target;
    const char* fallback;
    FieldCheck check;
};

const OptionalField kOptionalFields[] = {
    {"exposition", &SlideRow::exposition, "4", CheckSeconds},
    {"transition", &SlideRow::transition, "1", CheckSeconds},
    {"subtitle", &SlideRow::subtitle, "", NoCheck},
    {"transition name", &SlideRow::transitionName, kCycleTransition, CheckTransitionName},
    {"motion", &SlideRow::motion, kNoMotion, CheckMotionName},
};
constexpr size_t kFieldCount = 1 + std::size(kOptionalFields);

std::string TooManyFieldsMessage() {
    std::string names = "picture";
    for (const OptionalField& field : kOptionalFields) names += std::string(", ") + field.name;
    return "more than " + std::to_string(kFieldCount) + " fields (" + names + ")";
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The length of the UTF-8 sequence at text[at], or 0 when it is not one (a stray continuation
// byte, a cut sequence, an overlong form, a surrogate or a code point above U+10FFFF).
size_t Utf8SequenceAt(std::string_view text, size_t at) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) length = 3, low = 0xA0;
    else if (lead == 0xED) length = 3, high = 0x9F;
    else if (lead >= 0xE1 && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) length = 4, low = 0x90;
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else if (lead == 0xF4) length = 4, high = 0x8F;
    else return 0;
    if (at + length > text.size()) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
    return length;
}

// Empty when text is UTF-8 without NUL bytes; else what is wrong, with its line.
std::string TextProblem(std::string_view text) {
    // A NUL byte first: it marks a picture, an archive or a video given by mistake, which would
    // be invalid UTF-8 too, but "not a text file" says more.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n') + 1;
        return "line " + std::to_string(line) + ": a NUL byte; this is not a text file";
    }
    int line = 1;
    for (size_t at = 0; at < text.size();) {
        const size_t length = Utf8SequenceAt(text, at);
        if (length == 0)
            return "line " + std::to_string(line) + ": the text is not UTF-8; please save the slide list as UTF-8";
        if (text[at] == '\n') ++line;
        at += length;
    }
    return {};
}

}  // namespace

SlidesFileResult ParseSlidesText(const std::string& fileText, const std::string& folder) {
    SlidesFileResult result;
    // Editors on some systems start a UTF-8 file with a byte-order mark; it is no part of the
    // first picture's path.
    std::string_view text = fileText;
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    if (std::string problem = TextProblem(text); !problem.empty()) {
        result.error = std::move(problem);
        return result;
    }
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;

        const std::vector<std::string> fields = SplitAtTabs(line);
        const std::string where = "line " + std::to_string(number) + ": ";
        if (fields.size() > kFieldCount) {
            result.error = where + TooManyFieldsMessage();
            return result;
        }
        SlideRow row;
        std::filesystem::path picture(fields[0]);
        if (fields[0].empty()) {
            result.error = where + "the picture path is empty";
            return result;
        }
        if (picture.is_relative()) picture = std::filesystem::path(folder) / picture;
        row.imageFile = picture.lexically_normal().string();
        for (size_t i = 0; i < std::size(kOptionalFields); ++i) {
            const OptionalField& field = kOptionalFields[i];
            const bool given = i + 1 < fields.size() && !fields[i + 1].empty();
            row.*field.target = given ? fields[i + 1] : field.fallback;
            if (const std::string problem = field.check(row.*field.target); !problem.empty()) {
                result.error = where + problem;
                return result;
            }
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

SlidesFileResult ReadSlidesFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in || std::filesystem::is_directory(path)) return {{}, "can not read the slide file " + path};
    // Read no more than the bound (and one byte to see that there is more): a film or a disk
    // image given by mistake is refused without being loaded.
    std::string text;
    char chunk[64 * 1024];
    while (text.size() <= kLargestSlidesFile && in.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, static_cast<size_t>(in.gcount()));
    if (text.size() > kLargestSlidesFile)
        return {{}, path + " is larger than " + std::to_string(kLargestSlidesFile >> 20) +
                        " MB; a slide list is a text file with one picture a line"};
    const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
    SlidesFileResult result = ParseSlidesText(text, folder.string());
    if (!result.error.empty()) result.error = path + ", " + result.error;
    return result;
}

}  // namespace velora
