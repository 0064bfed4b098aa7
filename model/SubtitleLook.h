// The subtitles' look as the window, option.ini and the batch mode know it, and its defaults.
#pragma once

#include <string>

#include "model/MakeJob.h"
#include "settings/Options.h"

namespace velora {

enum SubtitlePosition : int32_t { kSubtitleBottom = 0, kSubtitleTop = 1, kSubtitleMiddle = 2 };

// The position list's entries, in the order of SubtitlePosition ("SubPosition" keeps the index).
inline constexpr const char* kSubtitlePositionTexts[] = {"Bottom", "Top", "Middle"};

inline constexpr const char* kDefaultSubtitleFont = "Times New Roman";
inline constexpr int32_t kDefaultSubtitleSize = 20;
inline constexpr int32_t kDefaultSubtitleColour = 0xFFFFFF;
inline constexpr int32_t kDefaultSubtitleOutline = 2;
inline constexpr int32_t kLeastSubtitleSize = 4, kMostSubtitleSize = 120;
inline constexpr int32_t kMostSubtitleOutline = 10;

// Every field filled in: a zeroed record or one out of range gets the defaults field by field.
SubtitleLook EffectiveSubtitleLook(const SubtitleLook& look);

SubtitleLook SubtitleLookFromOptions(const ShowStyleOptions& options);
void SubtitleLookToOptions(const SubtitleLook& look, ShowStyleOptions& options);

// "#RRGGBB", "RRGGBB" or a name of the colour list ("white", "yellow", ...); false otherwise.
bool ParseSubtitleColour(const std::string& text, int32_t& colour);
// The position list's entry, without regard to case; -1 when there is none.
int SubtitlePositionIndex(const std::string& text);

}  // namespace velora
