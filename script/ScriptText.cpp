/*
 * Turns user text into forms the generated scripts can hold, and collects and writes the script
 * text. Each escaper walks its input once, copying bytes and expanding only its own special
 * characters, so the reserved size is a lower bound.
 */
#include "script/ScriptText.h"

#include <cstdio>
#include <fstream>

#include "platform/WorkFolder.h"

namespace velora {

std::string ScriptStringText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (ch == '"')
            out += "\" + chr(34) + \"";
        else
            out += ch;
    }
    return out;
}

std::string SubtitleEventText(std::string_view subtitle) {
    std::string out;
    out.reserve(subtitle.size());
    for (size_t at = 0; at < subtitle.size(); ++at) {
        const char ch = subtitle[at];
        if (ch != '\r' && ch != '\n') {
            out += ch;
            continue;
        }
        out += "\\N";
        // A CR directly followed by LF is one break: skipping the LF turns "one\r\ntwo" into a
        // single "\N", while "\n\r" still gives two.
        if (ch == '\r' && at + 1 < subtitle.size() && subtitle[at + 1] == '\n') ++at;
    }
    return out;
}

std::string PrintfPatternText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        out += ch;
        if (ch == '%') out += '%';
    }
    return out;
}

std::string SixDigitFrame(int frame) {
    char digits[32];
    // %06d pads with zeros but never truncates, so 1234567 stays seven digits; 32 bytes hold any
    // int.
    std::snprintf(digits, sizeof digits, "%06d", frame);
    return digits;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += platform::kPathSeparator;
    path += name;
    return path;
}

void ScriptText::Line(std::string_view line) {
    text_ += line;
    text_ += '\n';
}

void ScriptText::Piece(std::string_view piece) { text_ += piece; }

bool WriteScriptFile(const std::string& path, const std::string& text) {
    // Binary mode writes each LF as it is, with no conversion to CR LF.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // The stream state after the write tells whether every byte went out.
    return static_cast<bool>(file);
}

}  // namespace velora
