/*
 * Converts the music's fade and ending choices between three forms: saved list indexes, MusicPlay
 * tenths and flags, and the batch mode's seconds text. Reading looks indexes up in
 * kFadeChoiceTenths and falls back to kDefaultMusicPlay. Writing back picks the nearest entry, so
 * a value between entries returns as a list entry rather than as itself.
 */
#include "model/MusicChoices.h"

#include <cmath>
#include <cstdlib>

namespace velora {

namespace {

// The longest fade ParseFadeSeconds accepts: 600 tenths, that is 60 seconds.
constexpr int32_t kMostFadeTenths = 600;

std::string SecondsText(int32_t tenths) {
    std::string text = std::to_string(tenths / 10);
    // Whole seconds get no decimal part: 20 gives "2 s", 5 gives "0.5 s", 15 gives "1.5 s".
    if (tenths % 10) text += "." + std::to_string(tenths % 10);
    return text + " s";
}

int32_t ChoiceTenths(int32_t index, int32_t fallback) {
    // An index outside the table, such as -1 or 99 from a damaged file, gives fallback.
    return index >= 0 && index < kFadeChoiceCount ? kFadeChoiceTenths[index] : fallback;
}

}  // namespace

std::vector<std::string> FadeChoiceTexts() {
    std::vector<std::string> texts;
    for (int32_t tenths : kFadeChoiceTenths) texts.push_back(tenths == 0 ? "None" : SecondsText(tenths));
    return texts;
}

int NearestFadeChoice(int32_t tenths) {
    int best = 0;
    for (int i = 1; i < kFadeChoiceCount; ++i)
        if (std::abs(kFadeChoiceTenths[i] - tenths) < std::abs(kFadeChoiceTenths[best] - tenths)) best = i;
    return best;
}

MusicPlay MusicPlayFromOptions(const ShowStyleOptions& options) {
    MusicPlay play = kDefaultMusicPlay;
    play.fadeInTenths = ChoiceTenths(options.musicFadeIn, kDefaultMusicPlay.fadeInTenths);
    play.fadeOutTenths = ChoiceTenths(options.musicFadeOut, kDefaultMusicPlay.fadeOutTenths);
    // Only exactly 1 turns a flag on; 7 or 2 count as off.
    play.loop = options.musicLoop == 1 ? 1 : 0;
    play.runsOn = options.musicEnd == 1 ? 1 : 0;
    return play;
}

void MusicPlayToOptions(const MusicPlay& play, ShowStyleOptions& options) {
    options.musicFadeIn = NearestFadeChoice(play.fadeInTenths);
    options.musicFadeOut = NearestFadeChoice(play.fadeOutTenths);
    options.musicLoop = play.loop ? 1 : 0;
    options.musicEnd = play.runsOn ? 1 : 0;
}

bool ParseFadeSeconds(const std::string& text, int32_t& tenths) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // Only digits and dots got this far, so a sign or exponent was already refused. A second dot,
    // as in "1.2.3", stops strtod early and leaves end short of the terminator.
    if (*end != '\0' || !std::isfinite(seconds)) return false;
    // Rounds to tenths, half away from zero: "1.25" gives 12.5, which becomes 13.
    const long long rounded = std::llround(seconds * 10);
    if (rounded < 0 || rounded > kMostFadeTenths) return false;
    tenths = static_cast<int32_t>(rounded);
    return true;
}

}  // namespace velora
