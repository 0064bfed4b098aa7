// The subtitle file's one style, from the show's subtitle look: font, size, colour, outline
// and where on the picture the lines stand.
#pragma once

#include <string>

#include "model/MakeJob.h"

namespace velora {

// The script row that adds the "Style: Default,..." line to the subtitle text. The size is the
// style's font size against a play area 180 high, which the renderer scales to the picture's
// height, so the letters keep their proportion to the picture in every output size.
// `pixelAspect` is the displayed width of one video pixel over its height: on a frame of wide
// pixels (DVD 16:9) the letters are drawn that much narrower so that they show upright.
std::string SubtitleStyleRow(const SubtitleLook& look, double pixelAspect = 1.0);

}  // namespace velora
