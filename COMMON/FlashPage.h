// The small web page written beside a Flash slideshow: it embeds the program's player.swf and
// hands it the output file.
#pragma once

#include <string>

namespace velora {

constexpr const char* kFlashPageSuffix = "-player.html";

// Writes "<outputBase>-player.html" (outputBase is the output file's path without its
// extension) as one line. Returns false when the file cannot be created or written.
bool WriteFlashPage(const std::string& outputBase, const std::string& extension, int width, int height,
                    const std::string& programFolder);

// The page's text, as written by WriteFlashPage.
std::string FlashPageText(const std::string& outputFile, int width, int height, const std::string& programFolder);

// Text made safe inside an HTML attribute value: & < > " ' written as entities.
std::string EscapeHtml(const std::string& text);

}  // namespace velora
