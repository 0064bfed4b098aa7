// Opening a user's picture or sound file with libavformat. Pictures and music are files on this
// computer: they are read through the file protocol only, and a file that only describes where
// media is (a streaming playlist, a list of other files, a network session) is refused before
// its reader starts, since such a reader fetches or waits for media that never comes.
#pragma once

#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace vcore {

// Opens `path` into *format, with the caller's options (may be null; entries the reader used
// are removed, as avformat_open_input does). Returns "" on success, else why the file cannot be
// opened, in words for the user's message.
std::string OpenLocalMedia(AVFormatContext** format, const std::string& path, AVDictionary** options = nullptr);

}  // namespace vcore
