/*
 * Converts SubRip text into a full ASS script: a fixed header with one Default style, followed by
 * one Dialogue event for each cue. Lines are read one at a time; a timing line opens a cue, the
 * text lines after it are joined with ASS line breaks, and a blank line, the next timing line or
 * the end of input emits the cue. SubRip italic, bold and underline tags become ASS override tags
 * on the way.
 */
#include "core/plugins/SrtSubtitles.h"

#include <cstdio>
#include <sstream>

namespace vcore::plugins {

namespace {

// PlayResX/Y set a 384x288 coordinate space for font size and margins; the Style values follow the
// order of its Format line.
constexpr const char* kHeader =
    "[Script Info]\nScriptType: v4.00+\nPlayResX: 384\nPlayResY: 288\n\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
    "MarginR, MarginV, Encoding\n"
    "Style: Default,Arial,18,&H00FFFFFF,&H0000FFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,2,0,2,10,10,10,1\n\n"
    "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// The basic SubRip markup in ASS override tags.
struct Markup {
    const char* srt;
    const char* ass;
};
// Only these exact lowercase tags are replaced; any other markup passes through as text.
constexpr Markup kMarkup[] = {
    {"<i>", "{\\i1}"}, {"</i>", "{\\i0}"}, {"<b>", "{\\b1}"}, {"</b>", "{\\b0}"}, {"<u>", "{\\u1}"}, {"</u>", "{\\u0}"},
};

// "00:01:02,345" (a point is accepted for the comma) in milliseconds; -1 when malformed.
long long ParseTime(const std::string& text) {
    int h = 0, m = 0, s = 0, ms = 0;
    char sep = 0;
    // All five fields must parse; "00:01:02,345" gives (0·60 + 1)·60 + 2 = 62 s, which is 62345
    // ms.
    if (std::sscanf(text.c_str(), " %d:%d:%d%c%d", &h, &m, &s, &sep, &ms) != 5 || (sep != ',' && sep != '.')) return -1;
    return ((h * 60LL + m) * 60 + s) * 1000 + ms;
}

std::string AssTime(long long ms) {
    char text[32];
    const long long cs = ms / 10;
    // ASS times use centiseconds, so 62345 ms becomes 6234 cs, which is "0:01:02.34"; the leftover
    // milliseconds are truncated.
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%02lld", cs / 360000, cs / 6000 % 60, cs / 100 % 60, cs % 100);
    return text;
}

std::string AssText(const std::string& srtText) {
    std::string text = srtText;
    for (const Markup& m : kMarkup)
        for (size_t at = text.find(m.srt); at != std::string::npos; at = text.find(m.srt, at)) {
            text.replace(at, std::string(m.srt).size(), m.ass);
            at += std::string(m.ass).size();
        }
    return text;
}

}  // namespace

std::string SrtToAss(const std::string& srt) {
    std::string out = kHeader;
    std::istringstream in(srt);
    std::string line;
    // -1 means no cue is open, so text lines, including cue numbers that come after a blank line,
    // are ignored.
    long long start = -1, end = -1;
    std::string text;
    auto flush = [&] {
        // A cue is written only with parsed times, an end not before its start, and some text; the
        // state resets either way.
        if (start >= 0 && end >= start && !text.empty())
            out += "Dialogue: 0," + AssTime(start) + "," + AssTime(end) + ",Default,,0,0,0,," + AssText(text) + "\n";
        start = end = -1;
        text.clear();
    };
    while (std::getline(in, line)) {
        // Strips the carriage return left on lines from files with CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t arrow = line.find("-->");
        if (arrow != std::string::npos) {
            flush();
            // A malformed time yields -1, so the cue's text is still collected but flush drops it.
            start = ParseTime(line.substr(0, arrow));
            end = ParseTime(line.substr(arrow + 3));
        } else if (line.empty()) {
            flush();
        } else if (start >= 0) {
            // \N is the ASS hard line break between the lines of one cue.
            text += (text.empty() ? "" : "\\N") + line;
        }
    }
    // Emits a last cue that has no blank line after it.
    flush();
    return out;
}

}  // namespace vcore::plugins
