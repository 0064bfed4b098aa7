/*
 * Keeps the whole INI file as a vector of its lines, read once by the constructor, and answers
 * every lookup by rescanning those lines through Locate. Locate reports where a section and key
 * stand and where a new key would go. GetString and GetInt parse the value text of the line it
 * found. WriteString edits the vector at the spot Locate gave, then Save rewrites the whole file
 * through a temporary file. The small helpers above parse single lines and each trims blanks
 * itself, so stored lines are untouched except for a dropped carriage return and a leading
 * byte-order mark.
 */
#include "settings/IniFile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <fstream>
#include <optional>

namespace velora {
namespace {

// Blanks are space, tab, CR and LF. An all-blank line gives the empty string, and "  a b \r" gives
// "a b".
std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The size test runs first, so std::equal never reads past the end of b. The unsigned char
// parameters keep negative char values away from std::tolower, which does not accept them.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// "[name]" → name; anything else is not a section header.
std::optional<std::string> SectionName(const std::string& line) {
    // Text after the first ']' is ignored, so "[ Options ] ; note" names "Options". A line with no
    // ']' is not a header, and "[]" gives the empty name.
    std::string text = Trim(line);
    if (text.size() < 2 || text.front() != '[') return std::nullopt;
    size_t close = text.find(']');
    if (close == std::string::npos) return std::nullopt;
    return Trim(text.substr(1, close - 1));
}

bool IsComment(const std::string& trimmed) {
    return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#');
}

// "key = value" → key; comments and lines without "=" have no key.
std::optional<std::string> KeyName(const std::string& line) {
    std::string text = Trim(line);
    // Comments are ruled out before '=' is sought, so "; a=b" has no key. The key is the trimmed
    // text before the first '=', so "=x" gives the empty key.
    if (text.empty() || IsComment(text)) return std::nullopt;
    size_t eq = text.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return Trim(text.substr(0, eq));
}

// Only called on lines Locate found as keys, so an '=' is present. The value starts after the
// first '=', so any later '=' belong to the value. Enclosing quotes are removed only when they
// stand at both ends of the trimmed value.
std::string ValueOf(const std::string& line) {
    std::string value = Trim(line.substr(line.find('=') + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    // Binary mode leaves line endings untouched. A file that cannot be opened ends the loop at
    // once and leaves no lines, so the file behaves as an empty one.
    std::ifstream in(path_, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Removes the CR of a CRLF line; Save later writes every line back with LF alone.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Editors on other systems may start the file with a UTF-8 byte-order mark.
        if (lines_.empty() && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        lines_.push_back(line);
    }
}

// One pass over the lines; inSection says whether the current line belongs to the wanted section.
IniFile::Found IniFile::Locate(const std::string& section, const std::string& key) const {
    Found found;
    bool inSection = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (auto name = SectionName(lines_[i])) {
            // Only the first section of a name counts, as with the classic functions.
            if (found.sectionFound) break;
            inSection = EqualNoCase(*name, section);
            if (inSection) {
                found.sectionFound = true;
                found.insertAt = i + 1;
            }
            continue;
        }
        if (!inSection) continue;
        // insertAt follows the last non-blank line, comments included. A new key therefore lands
        // after "; inner comment" but ahead of the blank lines that separate sections.
        if (!Trim(lines_[i]).empty()) found.insertAt = i + 1;
        // The first matching key wins; a duplicate further down is neither read nor replaced.
        if (auto name = KeyName(lines_[i]); name && EqualNoCase(*name, key)) {
            found.keyFound = true;
            found.keyLine = i;
            return found;
        }
    }
    // Key not found: insertAt means something only when sectionFound is set.
    return found;
}

std::string IniFile::GetString(const std::string& section, const std::string& key,
                               const std::string& defaultValue, size_t maxChars) const {
    Found found = Locate(section, key);
    std::string value = found.keyFound ? ValueOf(lines_[found.keyLine]) : defaultValue;
    // The default is cut too, counted in bytes of the string: maxChars 3 turns "hello" into "hel".
    if (value.size() > maxChars) value.resize(maxChars);
    return value;
}

int IniFile::GetInt(const std::string& section, const std::string& key, int defaultValue) const {
    Found found = Locate(section, key);
    if (!found.keyFound) return defaultValue;
    std::string value = ValueOf(lines_[found.keyLine]);
    // No blank skipping is needed, since ValueOf already trimmed the value.
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    long long number = 0;
    // Parsing stops at the first non-digit, so "7abc" gives 7 and "hello" gives 0.
    for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i) {
        number = number * 10 + (value[i] - '0');
        // The accumulator is held at INT_MAX + 1 so long digit runs never overflow long long.
        // After negation, "-2147483648" or anything more negative ends at exactly INT_MIN, and the
        // clamp below turns positive 2147483648 or more into INT_MAX.
        if (number > static_cast<long long>(INT_MAX) + 1) number = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) number = -number;
    return static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

bool IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    // The copy is taken first so a failed save can restore lines_, keeping memory in step with the
    // file on disk.
    std::vector<std::string> before = lines_;
    Found found = Locate(section, key);
    // The line is rebuilt from the caller's key spelling, with no blanks or quotes. Writing
    // "autoopen" over "AutoOpen = 1" leaves "autoopen=0".
    std::string line = key + "=" + value;
    if (found.keyFound) {
        lines_[found.keyLine] = line;
    } else if (found.sectionFound) {
        // The new key goes after the section's last non-blank line, ahead of any blank lines that
        // follow it.
        lines_.insert(lines_.begin() + static_cast<long>(found.insertAt), line);
    } else {
        // A new section is appended straight after the last line, with no blank line before its
        // header.
        lines_.push_back("[" + section + "]");
        lines_.push_back(line);
    }
    // Every call saves the whole file, so several writes cost several full rewrites.
    if (Save()) return true;
    lines_ = std::move(before);
    return false;
}

bool IniFile::Save() const {
    // Written beside the target and renamed over it, so a failed write never leaves half a file.
    std::string temporary = path_ + ".tmp";
    {
        // trunc discards any temporary left over from an earlier failed run. The folder must exist
        // and be writable for the temporary to be created.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        // Every line ends in LF alone, so CRLF endings and a byte-order mark that were read in are
        // not written back.
        for (const std::string& line : lines_) out << line << '\n';
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The stream's scope has closed, so a complete file is renamed over the target. On failure the
    // temporary is removed and the target keeps its old contents.
    if (std::rename(temporary.c_str(), path_.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace velora
