// Sound of any file libavformat reads (the music of a show): decoded in order and handed out
// as interleaved float at the file's own rate; rate and channel changes happen at the encoder.
#include "core/encode/SoundSource.h"
#include "core/avs/LibavError.h"
#include "core/avs/LocalMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace vcore {

namespace {

// Decodes a file's best audio stream on demand and buffers it as interleaved float. The resampler
// changes only the sample format, since its input and output share the same rate and channel
// layout.
class SoundFileSource : public SoundSource {
public:
    explicit SoundFileSource(const std::string& path) : path_(path) {
        // An empty reason means the file opened, and code 0 makes fail add no libav error text.
        if (std::string why = OpenLocalMedia(&format_, path); !why.empty()) fail("cannot be opened: " + why, 0);
        int rc;
        if ((rc = avformat_find_stream_info(format_, nullptr)) < 0) fail("cannot read", rc);
        const AVCodec* decoder = nullptr;
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        // av_find_best_stream returns a negative error code when it finds nothing, and that code
        // is passed on for the message.
        if (stream_ < 0 || !decoder) fail("has no sound stream", stream_);
        decoder_ = avcodec_alloc_context3(decoder);
        if (!decoder_) fail("out of memory", AVERROR(ENOMEM));
        avcodec_parameters_to_context(decoder_, format_->streams[stream_]->codecpar);
        if ((rc = avcodec_open2(decoder_, decoder, nullptr)) < 0) fail("cannot decode its sound", rc);
        // A layout known only by its channel count gets the default order for that count, so the
        // resampler has a layout it can use.
        if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&decoder_->ch_layout, decoder_->ch_layout.nb_channels);
        channels_ = decoder_->ch_layout.nb_channels;
        rate_ = decoder_->sample_rate;
        if (channels_ <= 0 || rate_ <= 0) fail("has a sound stream without rate or channels", AVERROR_INVALIDDATA);
        if (rate_ < kMinSoundRate)
            fail("has a sample rate of " + std::to_string(rate_) + " Hz; the lowest the core takes is " +
                     std::to_string(kMinSoundRate) + " Hz", 0);
        rc = swr_alloc_set_opts2(&resampler_, &decoder_->ch_layout, AV_SAMPLE_FMT_FLT, rate_, &decoder_->ch_layout,
                                 decoder_->sample_fmt, rate_, 0, nullptr);
        if (rc < 0 || (rc = swr_init(resampler_)) < 0) fail("cannot convert its samples", rc);
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
    }

    ~SoundFileSource() override { release(); }

    int sampleRate() const override { return rate_; }
    int channels() const override { return channels_; }

    int read(float* out, int maxFrames) override {
        while (pending_ - consumed_ == 0 && !ended_) decodeMore();
        int frames = std::min<int>(maxFrames, int(pending_ - consumed_));
        if (frames > 0) std::memcpy(out, buffer_.data() + consumed_ * channels_, size_t(frames) * channels_ * sizeof(float));
        consumed_ += frames;
        return frames;
    }

private:
    void release() {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        swr_free(&resampler_);
        avcodec_free_context(&decoder_);
        avformat_close_input(&format_);
    }

    [[noreturn]] void fail(const std::string& what, int code) {
        release();  // the destructor does not run when the constructor throws
        throw Error("sound file '" + path_ + "' " + what + (code < 0 ? " (" + LibavErrorText(code) + ")" : ""));
    }

    void decodeMore() {
        // Drops the frames already handed out before adding more, so the buffer holds only unread
        // sound. pending_ and consumed_ count frames, each of one float per channel.
        buffer_.erase(buffer_.begin(), buffer_.begin() + consumed_ * channels_);
        pending_ -= consumed_;
        consumed_ = 0;
        // Frames are taken from the decoder first, and a packet is read only when the decoder asks
        // for one, following libavcodec's send/receive order.
        int rc = avcodec_receive_frame(decoder_, frame_);
        if (rc == 0) {
            append(const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
            av_frame_unref(frame_);
            return;
        }
        if (rc == AVERROR_EOF) {
            append(nullptr, 0);  // what the resampler still holds
            ended_ = true;
            return;
        }
        // EAGAIN means the decoder needs a packet, and packets of other streams are skipped. A
        // read error or the file's end sends a null packet, which puts the decoder into draining,
        // so later receives give its last frames and then AVERROR_EOF.
        if (rc != AVERROR(EAGAIN)) throw Error("sound file '" + path_ + "' cannot be decoded (" + LibavErrorText(rc) + ")");
        while ((rc = av_read_frame(format_, packet_)) >= 0 && packet_->stream_index != stream_) av_packet_unref(packet_);
        // A damaged packet in a long music file costs a moment of sound, not the whole show.
        avcodec_send_packet(decoder_, rc >= 0 ? packet_ : nullptr);
        av_packet_unref(packet_);
    }

    void append(const uint8_t** in, int count) {
        // An upper bound that includes what the resampler still holds. The buffer is grown by it,
        // filled, then cut back to the frames actually made.
        int room = swr_get_out_samples(resampler_, count);
        if (room <= 0) return;
        buffer_.resize(size_t(pending_ + room) * channels_);
        uint8_t* out = reinterpret_cast<uint8_t*>(buffer_.data() + pending_ * channels_);
        int got = swr_convert(resampler_, &out, room, in, count);
        if (got > 0) pending_ += got;
        buffer_.resize(size_t(pending_) * channels_);
    }

    std::string path_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    // Index of the decoded stream in format_, and packets with any other index are skipped.
    int stream_ = -1;
    int channels_ = 0;
    int rate_ = 0;
    std::vector<float> buffer_;
    int64_t pending_ = 0;   // frames in buffer_
    int64_t consumed_ = 0;  // frames of buffer_ already handed out
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<SoundSource> OpenSoundFile(const std::string& path) { return std::make_unique<SoundFileSource>(path); }

}  // namespace vcore
