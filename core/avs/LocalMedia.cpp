#include "core/avs/LocalMedia.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/avs/LibavError.h"

namespace vcore {

namespace {

// Readers that take their media from somewhere the file names rather than from the file.
constexpr const char* kIndirectFormats[] = {"hls", "dash", "concat", "sdp", "rtsp", "rtp"};

bool IsIndirect(const char* name) {
    for (const char* indirect : kIndirectFormats)
        if (std::strcmp(name, indirect) == 0) return true;
    return false;
}

// Every reader libavformat has except the indirect ones: handed to avformat_open_input, it
// refuses an indirect file even where the first look below did not recognise it.
const std::string& DirectFormats() {
    static const std::string list = [] {
        std::string names;
        void* state = nullptr;
        while (const AVInputFormat* format = av_demuxer_iterate(&state)) {
            if (IsIndirect(format->name)) continue;
            if (!names.empty()) names += ',';
            names += format->name;
        }
        return names;
    }();
    return list;
}

// What libavformat takes the file to be from its name and first bytes, without opening it
// through any reader, for a regular file.
const AVInputFormat* FirstLook(const std::string& path) {
    // A pipe is read once, by its reader; the list of readers handed to it still holds.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    std::vector<unsigned char> head(4096 + AVPROBE_PADDING_SIZE, 0);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    size_t got = std::fread(head.data(), 1, 4096, file);
    std::fclose(file);
    AVProbeData probe{};
    probe.filename = path.c_str();
    probe.buf = head.data();
    probe.buf_size = int(got);
    return av_probe_input_format(&probe, 1);
}

}  // namespace

std::string OpenLocalMedia(AVFormatContext** format, const std::string& path, AVDictionary** options) {
    std::error_code ec;
    if (path.find("://") != std::string::npos && !std::filesystem::exists(path, ec))
        return "it is not a file on this computer (only local files are read)";
    if (const AVInputFormat* seen = FirstLook(path); seen && IsIndirect(seen->name))
        return std::string("it is a playlist or stream description (") + seen->name +
               "), not a picture or sound file; give the media file itself";
    AVDictionary* local = nullptr;
    if (options) av_dict_copy(&local, *options, 0);
    av_dict_set(&local, "protocol_whitelist", "file", 0);
    av_dict_set(&local, "format_whitelist", DirectFormats().c_str(), 0);
    int rc = avformat_open_input(format, path.c_str(), nullptr, &local);
    if (options) {
        av_dict_free(options);
        av_dict_copy(options, local, 0);
    }
    av_dict_free(&local);
    if (rc < 0) return LibavErrorText(rc);
    return "";
}

}  // namespace vcore
