// The batch mode's words for how the music plays (and the subtitles look), applied over the
// choices saved in option.ini.
#pragma once

#include <string>

#include "app/BatchArguments.h"
#include "model/MakeJob.h"

namespace velora {

// --fade-in S, --fade-out S (seconds, 0 to 60), --loop-music, --music-end picture|run-on.
// Returns the problem with a value, empty when every value was taken.
std::string ApplyBatchMusicOptions(const BatchArguments& arguments, MusicPlay& play);

// --subtitle-font NAME, --subtitle-size N, --subtitle-colour C (#RRGGBB or a name),
// --subtitle-outline N, --subtitle-position bottom|top|middle.
std::string ApplyBatchSubtitleOptions(const BatchArguments& arguments, SubtitleLook& look);

}  // namespace velora
