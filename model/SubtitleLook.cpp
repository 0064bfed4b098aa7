/*
 * Makes every field of a subtitle look usable and converts between the look and the show style
 * options. Both directions pass through EffectiveSubtitleLook, so an out-of-range value never
 * leaves either side. The text readers for colours and positions ignore case, so "Yellow" and
 * "yellow" give the same result.
 */
#include "model/SubtitleLook.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace velora {

namespace {

struct NamedColour {
    const char* name;
    int32_t rgb;
};
constexpr NamedColour kNamedColours[] = {{"white", 0xFFFFFF}, {"yellow", 0xFFFF00}, {"black", 0x000000},
                                         {"red", 0xFF0000},   {"green", 0x00FF00},  {"blue", 0x0000FF},
                                         {"cyan", 0x00FFFF},  {"magenta", 0xFF00FF}, {"grey", 0x808080}};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}  // namespace

SubtitleLook EffectiveSubtitleLook(const SubtitleLook& look) {
    SubtitleLook effective = look;
    if (!effective.font[0]) CopyField(effective.font, kDefaultSubtitleFont);
    // This tests look, not effective, because effective.font was just filled in. A record with
    // only a size given keeps colour 0 (black) and outline 0.
    if (look.size == 0 && look.colour == 0 && look.outline == 0 && !look.font[0]) {
        // A record nobody filled in: the look subtitles always had.
        effective.colour = kDefaultSubtitleColour;
        effective.outline = kDefaultSubtitleOutline;
    }
    // Out of the 4..120 range the size falls back to the default, not to the nearer end: 200
    // becomes 20, and so does 0.
    if (effective.size < kLeastSubtitleSize || effective.size > kMostSubtitleSize) effective.size = kDefaultSubtitleSize;
    // Only the low 24 bits are kept: 0x12FFFFFF becomes 0xFFFFFF.
    effective.colour &= 0xFFFFFF;
    effective.outline = std::clamp(effective.outline, 0, kMostSubtitleOutline);
    if (effective.position < kSubtitleBottom || effective.position > kSubtitleMiddle) effective.position = kSubtitleBottom;
    return effective;
}

SubtitleLook SubtitleLookFromOptions(const ShowStyleOptions& options) {
    SubtitleLook look{};
    CopyField(look.font, options.subFont);
    look.size = options.subSize;
    look.colour = options.subColour;
    look.outline = options.subOutline;
    look.position = options.subPosition;
    return EffectiveSubtitleLook(look);
}

void SubtitleLookToOptions(const SubtitleLook& look, ShowStyleOptions& options) {
    const SubtitleLook effective = EffectiveSubtitleLook(look);
    CopyField(options.subFont, effective.font);
    options.subSize = effective.size;
    options.subColour = effective.colour;
    options.subOutline = effective.outline;
    options.subPosition = effective.position;
}

bool ParseSubtitleColour(const std::string& text, int32_t& colour) {
    const std::string lower = Lower(text);
    for (const NamedColour& named : kNamedColours)
        if (lower == named.name) {
            colour = named.rgb;
            return true;
        }
    // The '#' is optional: "#FFCC00" and "ffcc00" both give 0xFFCC00. Names are tried first.
    const std::string hex = !lower.empty() && lower[0] == '#' ? lower.substr(1) : lower;
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
    // Six hex digits stay below 0x1000000, so the strtol result always fits int32_t.
    colour = static_cast<int32_t>(std::strtol(hex.c_str(), nullptr, 16));
    return true;
}

int SubtitlePositionIndex(const std::string& text) {
    const std::string lower = Lower(text);
    // Both sides are lowered, so "TOP" gives 1.
    for (int i = 0; i < int(std::size(kSubtitlePositionTexts)); ++i)
        if (lower == Lower(kSubtitlePositionTexts[i])) return i;
    return -1;
}

}  // namespace velora
