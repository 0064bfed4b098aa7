// A saved show, the ".velora" project file: the batch mode's slide file (one slide a line: the
// picture path, then a TAB and the seconds on screen, a TAB and the transition seconds, a TAB and
// the subtitle) with header lines in front that start with "#velora ":
//
//   #velora project=1
//   #velora format=MP4 Player(iPod/iPhone/PSP)
//   #velora video-codec=mpeg4
//   #velora volume=256
//   #velora music=music/waves.mp3
//   pictures/beach.jpg	4	1	Summer "by the sea"
//   /home/me/Pictures/night.png	6	2	First line\nsecond line
//
// A reader of plain slide files skips the header lines as comments, so `velora --batch` reads a
// project like any slide file and takes the header's choices as defaults for its options.
//
// Header values and slide fields escape a backslash, a TAB, a line feed and a carriage return
// as \\, \t, \n and \r, so any subtitle comes back exactly; in a slide file without header lines
// a backslash is an ordinary character. Relative paths are relative to the file's folder; saving
// writes the pictures and the music inside that folder relative to it. Header lines this version
// does not know (from a newer one) are kept and written back in their order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/BuildMakeJob.h"

namespace velora {

constexpr const char* kProjectExtension = ".velora";
constexpr const char* kProjectVersion = "1";

struct Project {
    std::vector<SlideRow> slides;   // absolute picture paths
    std::string musicPath;          // absolute; empty: no music
    // The output choices by word and text, as NamedChoicesOf gives them.
    std::vector<std::pair<std::string, std::string>> choices;
    std::vector<std::string> unknownHeaderLines;   // whole lines, as read
};

struct ProjectReadResult {
    Project project;
    bool hasHeader = false;   // false: a plain slide file
    std::string error;        // empty when the file was read; else what is wrong, with its line
};

// Reads a project or a plain slide file.
ProjectReadResult ReadProjectFile(const std::string& path);
// The same from the file's text; folder (absolute) resolves relative paths.
ProjectReadResult ParseProjectText(const std::string& text, const std::string& folder);

// The file's text, with paths inside folder written relative to it.
std::string FormatProjectText(const Project& project, const std::string& folder);
// Writes the file as a whole (a failed write leaves an earlier file as it was). Returns an
// empty text, or what went wrong.
std::string WriteProjectFile(const Project& project, const std::string& path);

}  // namespace velora
