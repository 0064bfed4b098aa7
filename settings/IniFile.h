// A small INI reader/writer with the behaviour of the classic private-profile functions:
// sections and keys match without regard to case, a missing key yields the caller's default,
// values are cut to the caller's size, and a write replaces one key in place while every other
// line (comments, blank lines, unknown keys) stays exactly as it was.
#pragma once

#include <string>
#include <vector>

namespace velora {

class IniFile {
public:
    // Reads the file when it exists; a missing or unreadable file behaves as an empty one.
    explicit IniFile(std::string path);

    const std::string& Path() const { return path_; }

    // The value of section/key with surrounding blanks removed (and one pair of enclosing
    // double quotes), or defaultValue when the key is missing; cut to at most maxChars characters.
    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& defaultValue, size_t maxChars) const;

    // The leading decimal integer of the value (optional sign); defaultValue when the key is
    // missing, 0 when the value does not start with a number. Saturates instead of overflowing.
    int GetInt(const std::string& section, const std::string& key, int defaultValue) const;

    // Sets section/key to value in memory and writes the whole file back. The key's line is
    // replaced in place; a new key goes at the end of its section, a new section at the end of
    // the file. Returns false when the file cannot be written (the file is then left unchanged).
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);

private:
    struct Found {
        bool sectionFound = false;
        size_t keyLine = 0;          // valid when keyFound
        bool keyFound = false;
        size_t insertAt = 0;         // line after the section's last non-blank line
    };
    Found Locate(const std::string& section, const std::string& key) const;
    bool Save() const;

    std::string path_;
    std::vector<std::string> lines_;
};

}  // namespace velora
