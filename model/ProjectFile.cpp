/*
 * Turns project text into a Project and back. Reading first collects the "#velora " header lines
 * wherever they stand (the version line is skipped, the music path resolved, words IsChoiceWord
 * accepts kept as pairs, the rest kept whole), then passes the same text to the slide file parser,
 * which skips those lines as comments. The slide fields are unescaped only when a header was seen
 * and the pictures are resolved against the file's folder. Formatting writes the header and slides
 * back with escapes and folder-relative paths. WriteProjectFile writes to a temporary file beside
 * the target and renames it over the target.
 */
#include "model/ProjectFile.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "model/SlidesFile.h"
#include "model/NamedChoices.h"
#include "model/SlideMotion.h"
#include "model/TransitionChoices.h"

namespace velora {

namespace {

namespace fs = std::filesystem;

// The trailing space is part of the mark, so "#velora" alone or "# a note" is not a header line.
constexpr const char* kHeaderMark = "#velora ";
constexpr const char* kVersionWord = "project";
constexpr const char* kMusicWord = "music";

// The backslash is doubled as well as the four characters being escaped, so a literal backslash-t
// in a subtitle reads back as two characters rather than a TAB: "C:\new" is written "C:\\new" and
// read as "C:\new".
std::string Escaped(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': escaped += "\\\\"; break;
            case '\t': escaped += "\\t"; break;
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// A backslash before anything but the four escaped characters stays as it is.
std::string Unescaped(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash as the last character has nothing to escape and is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        switch (text[i + 1]) {
            case '\\': plain += '\\'; break;
            case 't': plain += '\t'; break;
            case 'n': plain += '\n'; break;
            case 'r': plain += '\r'; break;
            // The backslash is copied and the loop goes on without skipping, so in "\q" the 'q' is
            // handled as an ordinary character on the next pass.
            default: plain += text[i]; continue;
        }
        // Skips the letter just decoded.
        ++i;
    }
    return plain;
}

// Drops these three bytes at the very start, so a header on the first line still begins with the
// header mark.
std::string WithoutByteOrderMark(const std::string& text) {
    return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
}

// lexically_normal removes "." and ".." parts without touching the disk: "./#1 hash.png" in
// "/shows" becomes "/shows/#1 hash.png".
std::string Resolved(const std::string& path, const std::string& folder) {
    fs::path resolved(path);
    if (resolved.is_relative()) resolved = fs::path(folder) / resolved;
    return resolved.lexically_normal().string();
}

// Relative to folder when the file is inside it, else as it is. A relative path that starts
// with '#' gets "./" in front, or a reader would take its line for a comment.
std::string Written(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.empty()) return path;
    // "/f/pictures/a.jpg" against "/f" gives "pictures/a.jpg"; a file outside gives a path
    // starting with "..", and paths that cannot be related give an empty result; both keep the
    // path as it was.
    const fs::path relative = fs::path(path).lexically_normal().lexically_relative(fs::path(folder).lexically_normal());
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") return path;
    const std::string text = relative.generic_string();
    return text[0] == '#' ? "./" + text : text;
}

}  // namespace

ProjectReadResult ParseProjectText(const std::string& original, const std::string& folder) {
    ProjectReadResult result;
    Project& project = result.project;
    const std::string text = WithoutByteOrderMark(original);

    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // CRLF files are read like LF ones; an unknown header line is kept without its carriage
        // return.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(kHeaderMark, 0) != 0) continue;
        result.hasHeader = true;
        // The version word is skipped whatever its value; the formatter always writes the current
        // version, so "project=2-with-more" is not kept. A line without '=' has the whole rest as
        // its word and goes to the unknown lines.
        const std::string entry = line.substr(std::char_traits<char>::length(kHeaderMark));
        const size_t equals = entry.find('=');
        const std::string word = entry.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : Unescaped(entry.substr(equals + 1));
        if (equals != std::string::npos && word == kVersionWord) continue;
        if (equals != std::string::npos && word == kMusicWord)
            project.musicPath = value.empty() ? "" : Resolved(value, folder);
        else if (equals != std::string::npos && IsChoiceWord(word))
            project.choices.emplace_back(word, value);
        else
            project.unknownHeaderLines.push_back(line);
    }

    // The slide lines are read as any slide file's; header lines are comments to that reader.
    SlidesFileResult slides = ParseSlidesText(text, "");
    // A slide error leaves the header values already read in the result, beside the error.
    if (!slides.error.empty()) {
        result.error = slides.error;
        return result;
    }
    for (SlideRow& row : slides.rows) {
        // Only a file with a header escapes its fields, so a plain slide file keeps its
        // backslashes as they are. Unescaping comes before resolving, so an escaped TAB in a file
        // name is a real TAB when the folder is joined.
        if (result.hasHeader) {
            row.imageFile = Unescaped(row.imageFile);
            row.subtitle = Unescaped(row.subtitle);
        }
        row.imageFile = Resolved(row.imageFile, folder);
    }
    project.slides = std::move(slides.rows);
    return result;
}

ProjectReadResult ReadProjectFile(const std::string& path) {
    // The slide file reader's own checks come first, for a project as for any slide file.
    const SlidesFileResult asSlides = ReadSlidesFile(path);
    if (!asSlides.error.empty()) {
        ProjectReadResult refused;
        refused.error = asSlides.error;
        return refused;
    }
    // Read in binary so carriage returns reach the parser, which removes them itself.
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file also sets the fail state, so only a failure other than end of
    // file is an error.
    if (!in && !in.eof()) return {{}, false, "can not read " + path};
    // The folder comes from the absolute path, so relative pictures resolve against the project's
    // folder, not the working directory.
    ProjectReadResult result = ParseProjectText(text, fs::absolute(path).parent_path().string());
    if (!result.error.empty()) result.error = path + ", " + result.error;
    return result;
}

std::string FormatProjectText(const Project& project, const std::string& folder) {
    // The version line always comes first; then the choices in their order, the music, and the
    // unknown header lines unchanged, since they were kept as whole raw lines.
    std::string text = std::string(kHeaderMark) + kVersionWord + "=" + kProjectVersion + "\n";
    for (const auto& [word, value] : project.choices) text += kHeaderMark + word + "=" + Escaped(value) + "\n";
    if (!project.musicPath.empty())
        text += std::string(kHeaderMark) + kMusicWord + "=" + Escaped(Written(project.musicPath, folder)) + "\n";
    for (const std::string& line : project.unknownHeaderLines) text += line + "\n";
    // Each slide gives picture, seconds and transition seconds, TAB-separated, and then only as
    // many optional fields as needed.
    for (const SlideRow& row : project.slides) {
        text += Escaped(Written(row.imageFile, folder)) + "\t" + Escaped(row.exposition) + "\t" +
                Escaped(row.transition);
        // Fields are written up to the last one that differs from its default, so a later one
        // brings the earlier ones along.
        SlideMotion motion = SlideMotion::None;
        // A motion name ParseMotion does not know counts as a still and is not written.
        const bool moving = ParseMotion(row.motion, motion) && motion != SlideMotion::None;
        const bool namedTransition = !row.transitionName.empty() && !IsCycle(row.transitionName);
        if (!row.subtitle.empty() || namedTransition || moving) text += "\t" + Escaped(row.subtitle);
        // When only a motion needs writing, kCycleTransition fills the transition name's place,
        // and the reader takes it back as the cycle.
        if (namedTransition || moving)
            text += "\t" + Escaped(namedTransition ? row.transitionName : std::string(kCycleTransition));
        if (moving) text += "\t" + MotionName(motion);
        text += "\n";
    }
    return text;
}

std::string WriteProjectFile(const Project& project, const std::string& path) {
    std::error_code error;
    // An absolute path is needed to find the folder that relative paths are written against.
    const fs::path target = fs::absolute(path, error);
    if (error) return "can not save " + path;
    const std::string text = FormatProjectText(project, target.parent_path().string());
    // Written beside the file and renamed over it, so a full disk never leaves half a project.
    const fs::path partial = target.parent_path() / ("." + target.filename().string() + ".saving-" + std::to_string(getpid()));
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing before the check makes buffered write errors, such as a full disk, show in the
        // stream state.
        out.flush();
        // A missing folder fails here, when the temporary file is opened, and nothing is created.
        if (!out) {
            out.close();
            fs::remove(partial, error);
            return "can not save " + path;
        }
    }
    // The rename replaces an existing target; until it happens the earlier file is untouched.
    fs::rename(partial, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return "can not save " + path + ": " + error.message();
    }
    // An empty text means the save succeeded.
    return {};
}

}  // namespace velora
