#include "model/SlidesFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace velora {

namespace {

constexpr const char* kDefaultExposition = "4";
constexpr const char* kDefaultTransition = "1";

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

std::string Field(const std::vector<std::string>& fields, size_t index, const char* fallback) {
    return index < fields.size() && !fields[index].empty() ? fields[index] : fallback;
}

}  // namespace

SlidesFileResult ParseSlidesText(const std::string& text, const std::string& folder) {
    SlidesFileResult result;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;

        const std::vector<std::string> fields = SplitAtTabs(line);
        const std::string where = "line " + std::to_string(number) + ": ";
        if (fields.size() > 4) {
            result.error = where + "more than four fields (picture, exposition, transition, subtitle)";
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
        row.exposition = Field(fields, 1, kDefaultExposition);
        row.transition = Field(fields, 2, kDefaultTransition);
        row.subtitle = Field(fields, 3, "");
        for (const std::string* seconds : {&row.exposition, &row.transition}) {
            if (!IsWholeSeconds(*seconds)) {
                result.error = where + "\"" + *seconds + "\" is not a whole number of seconds";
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
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
    SlidesFileResult result = ParseSlidesText(text, folder.string());
    if (!result.error.empty()) result.error = path + ", " + result.error;
    return result;
}

}  // namespace velora
