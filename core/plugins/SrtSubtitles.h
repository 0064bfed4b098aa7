// SubRip (.srt) subtitles turned into an ASS script, so that libass, which reads only SSA/ASS,
// draws them too.
#pragma once

#include <string>

namespace vcore::plugins {

// The cues of `srt` as Dialogue events of one default style (white, black outline, bottom
// centre). Numbering lines are not needed; malformed cues are skipped.
std::string SrtToAss(const std::string& srt);

}  // namespace vcore::plugins
