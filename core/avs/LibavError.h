// The text of an FFmpeg error code, for the messages the core prints.
#pragma once

#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace vcore {

inline std::string LibavErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace vcore
