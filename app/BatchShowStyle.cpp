/*
 * Lays the batch command line's music and subtitle options over choices already loaded, touching
 * only the fields whose option is present. Each value is checked before its field is written. The
 * first bad value ends the call with a message naming the option, its text and what is valid, and
 * fields set by earlier options stay set. An empty string means every option present was taken.
 */
#include "app/BatchShowStyle.h"

#include <charconv>

#include "model/MusicChoices.h"
#include "model/SubtitleLook.h"

namespace velora {

namespace {

constexpr const char* kEndWithPicture = "picture";
constexpr const char* kRunOn = "run-on";

// Accepts only the whole text as a base-ten number from least to most. from_chars stops at the
// first non-digit, so "12x" fails on stop != end. An empty text or a leading minus is refused even
// where the range would allow it, as with "-0".
bool WholeNumberIn(const std::string& text, int least, int most, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && text[0] != '-' && error == std::errc() && stop == end && value >= least && value <= most;
}

}  // namespace

std::string ApplyBatchMusicOptions(const BatchArguments& arguments, MusicPlay& play) {
    // Member pointers let one loop parse both fades into their own fields, stopping at the first
    // bad one.
    const struct {
        const char* word;
        int32_t MusicPlay::*tenths;
    } fades[] = {{"--fade-in", &MusicPlay::fadeInTenths}, {"--fade-out", &MusicPlay::fadeOutTenths}};
    for (const auto& fade : fades) {
        if (!arguments.Has(fade.word)) continue;
        if (!ParseFadeSeconds(arguments.Value(fade.word), play.*fade.tenths))
            return std::string(fade.word) + " \"" + arguments.Value(fade.word) + "\" is not a fade. Valid: 0 to 60 seconds";
    }
    if (arguments.flags.count("--loop-music")) play.loop = 1;
    if (arguments.Has("--music-end")) {
        const std::string& end = arguments.Value("--music-end");
        if (end != kEndWithPicture && end != kRunOn)
            return "--music-end \"" + end + "\" is not an ending. Valid: \"" + kEndWithPicture + "\", \"" + kRunOn + "\"";
        // "picture" stores 0 and "run-on" stores 1; any other word has already returned above.
        play.runsOn = end == kRunOn ? 1 : 0;
    }
    return {};
}

std::string ApplyBatchSubtitleOptions(const BatchArguments& arguments, SubtitleLook& look) {
    if (arguments.Has("--subtitle-font")) {
        if (arguments.Value("--subtitle-font").empty()) return "--subtitle-font needs a font family name";
        CopyField(look.font, arguments.Value("--subtitle-font").c_str());
    }
    const struct {
        const char* word;
        int32_t SubtitleLook::*field;
        int least, most;
    } numbers[] = {{"--subtitle-size", &SubtitleLook::size, kLeastSubtitleSize, kMostSubtitleSize},
                   {"--subtitle-outline", &SubtitleLook::outline, 0, kMostSubtitleOutline}};
    for (const auto& number : numbers) {
        if (!arguments.Has(number.word)) continue;
        int value = 0;
        // The value reaches the field only after the range check, so a rejected size or outline
        // leaves the loaded one in place.
        if (!WholeNumberIn(arguments.Value(number.word), number.least, number.most, value))
            return std::string(number.word) + " \"" + arguments.Value(number.word) + "\" is out of range. Valid: " +
                   std::to_string(number.least) + " to " + std::to_string(number.most);
        look.*number.field = value;
    }
    if (arguments.Has("--subtitle-colour") && !ParseSubtitleColour(arguments.Value("--subtitle-colour"), look.colour))
        return "--subtitle-colour \"" + arguments.Value("--subtitle-colour") + "\" is not a colour. Valid: #RRGGBB, white, yellow, black, red, green, blue, cyan, magenta, grey";
    if (arguments.Has("--subtitle-position")) {
        const int position = SubtitlePositionIndex(arguments.Value("--subtitle-position"));
        if (position < 0) return "--subtitle-position \"" + arguments.Value("--subtitle-position") + "\" is not a position. Valid: bottom, top, middle";
        look.position = position;
    }
    return {};
}

}  // namespace velora
