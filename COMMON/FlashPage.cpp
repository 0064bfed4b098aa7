/*
 * Builds the single-line web page placed beside a Flash output and writes it under the output's
 * base name plus the page suffix. The page's embed tag points at the player file in the program
 * folder and passes the output file through flashvars. The output path is prepared in two layers.
 * First it is query-encoded for flashvars, then it is HTML-escaped for the attribute.
 * WriteFlashPage only builds the text through FlashPageText and writes it out.
 */
#include "COMMON/FlashPage.h"

#include <cstdio>
#include <memory>

#include "COMMON/ArgumentText.h"

namespace velora {

namespace {

constexpr const char* kProductName = "Velora";
constexpr const char* kMakerAddress = "https://velora.example.org/";
constexpr const char* kPlayerDownloadAddress = "https://velora.example.org/flash-player/";
// Appended directly to programFolder, so that folder needs a trailing separator.
constexpr const char* kPlayerFile = "player.swf";

// flashvars is a query string: the characters that would end or alter the file value are
// percent-encoded, so that the player gets the path back unchanged.
std::string EncodeFlashVar(const std::string& text) {
    // Example: '&' is 0x26, so c >> 4 picks '2' and c & 15 picks '6', giving "%26"; '%' gives
    // "%25".
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        // Only these five characters are encoded; spaces, quotes and all other bytes pass through
        // unchanged and are left to EscapeHtml.
        if (c == '%' || c == '&' || c == '+' || c == '=' || c == '#') {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 15];
        } else {
            encoded += static_cast<char>(c);
        }
    }
    return encoded;
}

// Lets unique_ptr close the file on every early return.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string EscapeHtml(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string FlashPageText(const std::string& outputFile, int width, int height, const std::string& programFolder) {
    std::string page;
    page += "<HTML><HEAD><TITLE>";
    page += kProductName;
    page += "-";
    page += kMakerAddress;
    page += "</TITLE></HEAD>";
    page += "<BODY><CENTER>";
    page += "<embed  src=\"";
    page += EscapeHtml(programFolder + kPlayerFile) + "\"";
    page += " width=\"" + Decimal(width) + "\"";
    page += " height=\"" + Decimal(height) + "\"";
    page += "bgcolor=\"#FFFFFF\" type=\"application/x-shockwave-flash\" pluginspage=\"";
    page += kPlayerDownloadAddress;
    page += "\"";
    page += " flashvars=\"file=";
    // Percent-encoding comes first, so a path '&' becomes "%26" and is never mistaken for a
    // flashvars separator. Reversing the order would percent-encode the '&' of the entities that
    // EscapeHtml writes.
    page += EscapeHtml(EncodeFlashVar(outputFile));
    // This '&' is the page's own separator, so it is added after encoding.
    page += "&autostart=true\" />";
    page += "</CENTER></BODY></HTML>";
    return page;
}

bool WriteFlashPage(const std::string& outputBase, const std::string& extension, int width, int height,
                    const std::string& programFolder) {
    const std::string page = FlashPageText(outputBase + extension, width, height, programFolder);
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen((outputBase + kFlashPageSuffix).c_str(), "w"));
    if (!file) return false;
    // A write or flush failure returns false, and the deleter closes the file.
    if (std::fputs(page.c_str(), file.get()) < 0 || std::fflush(file.get()) != 0) return false;
    // release() hands the file to an explicit fclose so its result becomes the return value
    // without a second close.
    return std::fclose(file.release()) == 0;
}

}  // namespace velora
