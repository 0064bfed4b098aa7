/*
 * Reads a slide list with one slide per line and tab-separated fields: the picture path first,
 * then the optional fields of kOptionalFields, each checked or given its default. ParseSlidesText
 * works on text already read and resolves relative pictures against a given folder. ReadSlidesFile
 * reads the whole file, passes in the file's own folder and puts the path before any error. The
 * first bad line stops the parse, leaving the rows read so far and an error that names the line.
 */
#include "app/SlidesFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "model/TransitionChoices.h"

namespace velora {

namespace {

std::vector<std::string> SplitAtTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        // The last field runs to the end of the line; "a\t\tb" gives three fields with an empty
        // middle one, and a trailing tab gives a trailing empty field.
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

bool IsWholeSeconds(const std::string& text) {
    // Six digits at most, so any accepted value stays below 1,000,000 and fits an int.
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
};
// The picture path plus the four optional fields: 5.
constexpr size_t kFieldCount = 1 + std::size(kOptionalFields);

std::string TooManyFieldsMessage() {
    std::string names = "picture";
    for (const OptionalField& field : kOptionalFields) names += std::string(", ") + field.name;
    return "more than " + std::to_string(kFieldCount) + " fields (" + names + ")";
}

}  // namespace

SlidesFileResult ParseSlidesText(const std::string& text, const std::string& folder) {
    SlidesFileResult result;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Drops the carriage return of a CRLF ending so the last field does not carry it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines (spaces and tabs only) and lines starting with # are skipped, but their
        // numbers still count in messages.
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;

        const std::vector<std::string> fields = SplitAtTabs(line);
        const std::string where = "line " + std::to_string(number) + ": ";
        if (fields.size() > kFieldCount) {
            result.error = where + TooManyFieldsMessage();
            return result;
        }
        SlideRow row;
        std::filesystem::path picture(fields[0]);
        // A line such as "\t4" passes the blank test but has an empty picture field.
        if (fields[0].empty()) {
            result.error = where + "the picture path is empty";
            return result;
        }
        // Relative paths are taken from the given folder and normalized, so "pics/../a.jpg" in
        // folder "/s" becomes "/s/a.jpg".
        if (picture.is_relative()) picture = std::filesystem::path(folder) / picture;
        row.imageFile = picture.lexically_normal().string();
        for (size_t i = 0; i < std::size(kOptionalFields); ++i) {
            const OptionalField& field = kOptionalFields[i];
            // Field i + 1 is optional field i. A two-field line takes its exposition from the file
            // and the defaults for the rest, and a default is checked too.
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
    // A directory is refused just like a file that does not open.
    if (!in || std::filesystem::is_directory(path)) return {{}, "can not read the slide file " + path};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The folder is made absolute, so a relative slide path still gives full picture paths.
    const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
    SlidesFileResult result = ParseSlidesText(text, folder.string());
    if (!result.error.empty()) result.error = path + ", " + result.error;
    return result;
}

}  // namespace velora
