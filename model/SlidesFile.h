// The batch mode's slide list: a text file with one slide a line, the picture path, then
// optionally a TAB and the exposition seconds, a TAB and the transition seconds, a TAB and the
// subtitle, a TAB and the transition's name. Missing or empty fields take the values a newly
// added slide gets in the window (4, 1, no subtitle and the cycle's transition). Blank lines
// and lines starting with '#' are skipped; a relative picture path is relative to the slide
// file's own folder. The file is UTF-8 text, with or without a byte-order mark; anything else
// (a picture, an archive, a text in another encoding) and anything larger than
// kLargestSlidesFile is refused with a message, read no further than that bound.
#pragma once

#include <string>
#include <vector>

#include "model/BuildMakeJob.h"

namespace velora {

// Some thirty thousand slides of long paths and subtitles; far more than any show.
constexpr size_t kLargestSlidesFile = 16u << 20;

struct SlidesFileResult {
    std::vector<SlideRow> rows;
    std::string error;  // empty when the file was read; else what is wrong, with its line
};

SlidesFileResult ReadSlidesFile(const std::string& path);

// The same from the file's text; folder (absolute) resolves relative picture paths.
SlidesFileResult ParseSlidesText(const std::string& text, const std::string& folder);

}  // namespace velora
