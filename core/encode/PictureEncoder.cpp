/*
 * Sets up one libavcodec video encoder and its output stream from a VideoPlan, then feeds it
 * frames and hands every packet to the OutputFile. The constructor builds the codec context,
 * applies the tuning words and opens the encoder. Only then does it create the stream, copying the
 * opened context's parameters. encode is called once per frame, then with nullptr to drain.
 */
#include "core/encode/PictureEncoder.h"
#include "core/avs/LibavError.h"

#include "core/avs/Clip.h"
#include "core/encode/EncoderTuning.h"

#include <string>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/pixdesc.h>
}

namespace vcore {

namespace {

}  // namespace

AVCodecContext* PictureEncoder::makeContext(const VideoPlan& plan, const EncodeSettings& s, bool globalHeader) const {
    AVCodecContext* ctx = avcodec_alloc_context3(plan.encoder);
    if (!ctx) throw Error("out of memory");
    ctx->width = plan.width;
    ctx->height = plan.height;
    ctx->pix_fmt = plan.pixelFormat;
    ctx->framerate = plan.frameRate;
    // The time base is the inverse frame rate, so one tick is one frame and a frame's pts is its
    // output frame number.
    ctx->time_base = av_inv_q(plan.frameRate);
    ctx->sample_aspect_ratio = plan.sampleAspect;
    ctx->bit_rate = plan.bitrate;
    if (s.gopSize >= 0) ctx->gop_size = s.gopSize;
    if (s.maxRate > 0) ctx->rc_max_rate = s.maxRate;
    if (s.minRate > 0) ctx->rc_min_rate = s.minRate;
    // rc_buffer_size is an int, so larger buffer sizes are clamped to INT32_MAX.
    if (s.bufferSize > 0) ctx->rc_buffer_size = int(std::min<int64_t>(s.bufferSize, INT32_MAX));
    // The yuvj formats (Motion JPEG) are full range by definition.
    if (std::string(av_get_pix_fmt_name(plan.pixelFormat)).rfind("yuvj", 0) == 0) ctx->color_range = AVCOL_RANGE_JPEG;
    ctx->codec_tag = plan.codecTag;
    if (globalHeader) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (s.bitexact) ctx->flags |= AV_CODEC_FLAG_BITEXACT;
    // Both cores: frame threads where the codec has them (x264), slices otherwise (MPEG family).
    ctx->thread_count = 0;
    ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    return ctx;
}

PictureEncoder::PictureEncoder(const VideoPlan& plan, const EncodeSettings& s, OutputFile& output, const NoteSink& note)
    : output_(output) {
    AVFormatContext* oc = output.context();
    bool globalHeader = oc->oformat->flags & AVFMT_GLOBALHEADER;
    ctx_ = makeContext(plan, s, globalHeader);
    ApplyTuningWords(ctx_, s.videoTuning, note);
    int rc = avcodec_open2(ctx_, plan.encoder, nullptr);
    // The retry happens only when tuning words were given. The new context is built without them,
    // so a second failure has another cause and is thrown.
    if (rc < 0 && !s.videoTuning.empty()) {
        // A tuning word the encoder accepted as an option but refuses in combination must not
        // cost the whole video: the words are only refinements.
        note(std::string(plan.encoder->name) + " refused the tuning words; encoding without them");
        avcodec_free_context(&ctx_);
        ctx_ = makeContext(plan, s, globalHeader);
        rc = avcodec_open2(ctx_, plan.encoder, nullptr);
    }
    if (rc < 0) {
        avcodec_free_context(&ctx_);
        throw Error(std::string("cannot open the ") + plan.encoder->name + " video encoder at " + std::to_string(plan.width) + "x" +
                    std::to_string(plan.height) + " (" + LibavErrorText(rc) + ")");
    }
    // The stream is made after the encoder is opened so codecpar receives its settled parameters,
    // including any global header. codec_id is then replaced by the plan's stream id, which
    // differs from the encoder's for relabelled H.263+.
    stream_ = avformat_new_stream(oc, nullptr);
    packet_ = av_packet_alloc();
    if (!stream_ || !packet_) throw Error("out of memory");
    avcodec_parameters_from_context(stream_->codecpar, ctx_);
    stream_->codecpar->codec_id = plan.streamCodecId;
    stream_->codecpar->codec_tag = plan.codecTag;
    stream_->time_base = ctx_->time_base;
    stream_->avg_frame_rate = plan.frameRate;
    stream_->r_frame_rate = plan.frameRate;
    stream_->sample_aspect_ratio = plan.sampleAspect;
}

PictureEncoder::~PictureEncoder() {
    av_packet_free(&packet_);
    avcodec_free_context(&ctx_);
}

void PictureEncoder::encode(const AVFrame* frame) {
    int rc = avcodec_send_frame(ctx_, frame);
    // AVERROR_EOF from the send is tolerated, so a drain request after the encoder is already
    // drained does not throw.
    if (rc < 0 && rc != AVERROR_EOF) throw Error(std::string("the ") + ctx_->codec->name + " video encoder failed (" + LibavErrorText(rc) + ")");
    // Every packet ready after the send is written before returning. EAGAIN means the encoder
    // wants more input and EOF that a drain is complete, so neither is an error.
    while ((rc = avcodec_receive_packet(ctx_, packet_)) == 0) {
        output_.writePacket(packet_, stream_, ctx_->time_base);
        av_packet_unref(packet_);
    }
    if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) throw Error(std::string("the ") + ctx_->codec->name + " video encoder failed (" + LibavErrorText(rc) + ")");
}

}  // namespace vcore
