// Small pieces every script writer needs: user text inside script strings, frame numbers,
// path joining and the text of a whole script.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace velora {

// User text (a path, a subtitle) for the inside of a double-quoted script string. A double
// quote would end the string early, so it is written as a closing quote, `+ chr(34) +` and a
// new opening quote: the script reads exactly the same text back. Text without a double quote
// is returned unchanged, byte for byte.
std::string ScriptStringText(std::string_view text);

// A subtitle for a Dialogue event of the subtitle file, whose every event is one line: each
// line break the user typed (CR LF, a lone CR or a lone LF) becomes the subtitle's own line
// break "\N", so the text can neither be cut short nor start a line of the file. Text without
// CR or LF is returned unchanged, byte for byte.
std::string SubtitleEventText(std::string_view subtitle);

// Text for a file pattern that the script hands to a printf-style reader (ImageSource): a
// literal "%" must be doubled so the reader does not take it for a conversion.
std::string PrintfPatternText(std::string_view text);

// A frame number as the trim rows write it: six digits, zero-padded ("000010").
std::string SixDigitFrame(int frame);

// folder + separator + name.
std::string JoinPath(std::string_view folder, std::string_view name);

// The text of a script, built line by line. Each line ends with LF, the platform's line end.
class ScriptText {
public:
    void Line(std::string_view line);
    void Lines(std::initializer_list<std::string_view> lines) {
        for (std::string_view line : lines) Line(line);
    }
    template <std::size_t N>
    void Lines(const std::string_view (&lines)[N]) {
        for (std::string_view line : lines) Line(line);
    }
    // Text without a line end: the next piece continues the same line.
    void Piece(std::string_view piece);
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Writes the script file, replacing an earlier one. False when it cannot be written.
bool WriteScriptFile(const std::string& path, const std::string& text);

}  // namespace velora
