// The FFmpeg pixel format of each clip pixel type, for the encoder, the format conversions and
// the zoom's scaler.
#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "core/avs/Clip.h"

namespace vcore {

// Frame planes are top row first in every type, so each maps straight onto an FFmpeg format;
// AV_PIX_FMT_NONE for a clip without pictures.
inline AVPixelFormat LibavPixelFormat(PixelType type) {
    switch (type) {
        case PixelType::RGB24: return AV_PIX_FMT_BGR24;
        case PixelType::RGB32: return AV_PIX_FMT_BGRA;
        case PixelType::YUY2: return AV_PIX_FMT_YUYV422;
        case PixelType::Y8: return AV_PIX_FMT_GRAY8;
        case PixelType::YV12: return AV_PIX_FMT_YUV420P;
        case PixelType::YV16: return AV_PIX_FMT_YUV422P;
        case PixelType::YV24: return AV_PIX_FMT_YUV444P;
        case PixelType::None: break;
    }
    return AV_PIX_FMT_NONE;
}

}  // namespace vcore
