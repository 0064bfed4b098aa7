/*
 * Builds sound encoders behind the AudioCodec interface: OpenAudioCodec sends AMR-NB plans to the
 * opencore-backed codec and all other plans to a libavcodec encoder context. The libavcodec codec
 * is configured from the AudioPlan and opened in its constructor, so frameSize, timeBase and
 * fillParameters always read an opened context. encode follows the send/receive loop: each call
 * pushes one frame, or null to drain, and hands every ready packet to the sink. It then unrefs
 * that one reused packet so it is empty for the next.
 */
#include "core/encode/AudioCodec.h"
#include "core/avs/LibavError.h"

#include "core/avs/Clip.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

namespace vcore {

namespace {

class LibavAudioCodec : public AudioCodec {
public:
    LibavAudioCodec(const AudioPlan& plan, bool globalHeader) {
        ctx_ = avcodec_alloc_context3(plan.encoder);
        packet_ = av_packet_alloc();
        if (!ctx_ || !packet_) throw Error("out of memory");
        ctx_->sample_rate = plan.sampleRate;
        ctx_->sample_fmt = plan.sampleFormat;
        av_channel_layout_default(&ctx_->ch_layout, plan.channels);
        ctx_->bit_rate = plan.bitrate;
        ctx_->time_base = {1, plan.sampleRate};
        if (plan.lowComplexityAac) ctx_->profile = FF_PROFILE_AAC_LOW;
        if (globalHeader) ctx_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int rc = avcodec_open2(ctx_, plan.encoder, nullptr);
        if (rc < 0) {
            // A throwing constructor never runs the destructor, so the context and packet are
            // freed here before the error leaves.
            release();
            throw Error(std::string("cannot open the ") + plan.encoder->name + " sound encoder at " + std::to_string(plan.sampleRate) +
                        " Hz, " + std::to_string(plan.channels) + " channels, " + std::to_string(plan.bitrate) + " b/s (" + LibavErrorText(rc) + ")");
        }
    }
    ~LibavAudioCodec() override { release(); }

    int frameSize() const override {
        // Encoders that accept any frame length report 0, the interface's value for any length;
        // the others report the length avcodec_open2 fixed.
        return (ctx_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) ? 0 : ctx_->frame_size;
    }
    AVRational timeBase() const override { return ctx_->time_base; }
    void fillParameters(AVCodecParameters* p) const override { avcodec_parameters_from_context(p, ctx_); }

    void encode(const AVFrame* frame, const PacketSink& sink) override {
        int rc = avcodec_send_frame(ctx_, frame);
        // AVERROR_EOF here means the encoder was already drained, so a repeated drain call falls
        // through and collects nothing.
        if (rc < 0 && rc != AVERROR_EOF) throw Error(std::string("the ") + ctx_->codec->name + " sound encoder failed (" + LibavErrorText(rc) + ")");
        while ((rc = avcodec_receive_packet(ctx_, packet_)) == 0) {
            sink(packet_);
            // Unref leaves the one reused packet empty for the next receive.
            av_packet_unref(packet_);
        }
        if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) throw Error(std::string("the ") + ctx_->codec->name + " sound encoder failed (" + LibavErrorText(rc) + ")");
    }

private:
    void release() {
        av_packet_free(&packet_);
        avcodec_free_context(&ctx_);
    }

    AVCodecContext* ctx_ = nullptr;
    AVPacket* packet_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioCodec> OpenAudioCodec(const AudioPlan& plan, bool globalHeader) {
    if (plan.amrNb) return OpenAmrNbCodec(plan);
    return std::make_unique<LibavAudioCodec>(plan, globalHeader);
}

}  // namespace vcore
