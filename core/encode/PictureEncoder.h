// The picture stream of the output: one libavcodec video encoder set up from the plan and the
// command line's rate-control and tuning words, using every core the codec can use.
#pragma once

#include "core/encode/EncodeSettings.h"
#include "core/encode/OutputFile.h"
#include "core/encode/OutputPlan.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vcore {

class PictureEncoder {
public:
    PictureEncoder(const VideoPlan& plan, const EncodeSettings& settings, OutputFile& output, const NoteSink& note);
    ~PictureEncoder();
    PictureEncoder(const PictureEncoder&) = delete;
    PictureEncoder& operator=(const PictureEncoder&) = delete;

    // frame->pts counts output frames. nullptr drains the encoder.
    void encode(const AVFrame* frame);
    AVRational timeBase() const { return ctx_->time_base; }

private:
    AVCodecContext* makeContext(const VideoPlan& plan, const EncodeSettings& settings, bool globalHeader) const;

    OutputFile& output_;
    AVCodecContext* ctx_ = nullptr;
    AVStream* stream_ = nullptr;
    AVPacket* packet_ = nullptr;
};

}  // namespace vcore
