// Turns what the command line asked for into what today's libraries can write: the container,
// the encoders behind the classic names, and every value a codec or container cannot take as
// asked replaced by the nearest one it can (each such change is logged on stderr).
#pragma once

#include "core/encode/EncodeSettings.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <functional>
#include <string>

namespace vcore {

struct VideoPlan {
    const AVCodec* encoder = nullptr;
    AVCodecID streamCodecId = AV_CODEC_ID_NONE;  // what the container is told it holds
    int width = 0, height = 0;
    AVRational frameRate{25, 1};
    AVRational sampleAspect{1, 1};
    AVPixelFormat pixelFormat = AV_PIX_FMT_YUV420P;
    int64_t bitrate = 0;
    uint32_t codecTag = 0;  // 0: the container's own
};

struct AudioPlan {
    const AVCodec* encoder = nullptr;  // null with amrNb
    bool amrNb = false;                // encoded by opencore-amrnb
    AVCodecID codecId = AV_CODEC_ID_NONE;
    int sampleRate = 0;
    int channels = 0;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_S16;
    int64_t bitrate = 0;
    bool lowComplexityAac = false;
};

struct OutputPlan {
    const AVOutputFormat* format = nullptr;
    bool hasVideo = false;
    bool hasAudio = false;
    VideoPlan video;
    AudioPlan audio;
};

struct SourceShape {
    int width = 0, height = 0;  // 0: no picture
    AVRational frameRate{25, 1};
    int sampleRate = 0;  // 0: no sound
    int channels = 0;
};

using NoteSink = std::function<void(const std::string&)>;

// Throws vcore::Error when no playable choice exists (unknown codec or container).
OutputPlan PlanOutput(const EncodeSettings& settings, const SourceShape& source, const NoteSink& note);

}  // namespace vcore
