/*
 * Serves the audio of a media file as interleaved float samples at the file's own rate and channel
 * layout, decoded only as far as each request needs. The constructor opens the container, picks
 * the best audio stream, opens its decoder and a converter that changes only the sample format,
 * and works out the length. getAudio keeps a sliding window of decoded samples: it seeks when a
 * request lies before the window or far beyond it, then decodes forward, trimming what lies well
 * behind. Any pass that reads the stream through, such as counting or peak measuring, must be
 * followed by seekTo, which resets the window and the end-of-stream flag.
 */
#include "core/plugins/MpaSourceClip.h"
#include "core/avs/LibavError.h"
#include "core/avs/LocalMedia.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace vcore::plugins {

namespace {
// A request this far beyond the decoded stretch seeks instead of decoding its way there.
constexpr int64_t kSeekAheadSeconds = 10;
// Samples kept before the last request, so that slightly overlapping requests need no seek.
constexpr int64_t kKeepBehindSeconds = 1;

}  // namespace

MpaSourceClip::MpaSourceClip(const std::string& path, bool normalize) : path_(path) {
    // Frees whatever was already opened, because a constructor that throws never runs the
    // destructor.
    auto fail = [&](const std::string& why) {
        release();
        return Error("MPASource: cannot read \"" + path + "\": " + why);
    };
    if (std::string why = OpenLocalMedia(&format_, path); !why.empty()) throw fail(why);
    int rc;
    if ((rc = avformat_find_stream_info(format_, nullptr)) < 0) throw fail(LibavErrorText(rc));
    const AVCodec* codec = nullptr;
    // Also hands back the decoder for the chosen stream; a negative index means the file has no
    // audio stream.
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec) throw fail("no sound in the file");
    AVStream* stream = format_->streams[stream_];
    decoder_ = avcodec_alloc_context3(codec);
    if (!decoder_) throw fail("out of memory");
    if ((rc = avcodec_parameters_to_context(decoder_, stream->codecpar)) < 0) throw fail(LibavErrorText(rc));
    if ((rc = avcodec_open2(decoder_, codec, nullptr)) < 0) throw fail(LibavErrorText(rc));
    // Some containers state only a channel count, so a default layout for that count is set before
    // it is given to the converter.
    if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&decoder_->ch_layout, decoder_->ch_layout.nb_channels);
    if (decoder_->sample_rate <= 0 || decoder_->ch_layout.nb_channels <= 0) throw fail("no sound format");

    // Input and output share the same rate and layout, so one output sample comes from each input
    // sample and only the format changes to packed float.
    if ((rc = swr_alloc_set_opts2(&converter_, &decoder_->ch_layout, AV_SAMPLE_FMT_FLT, decoder_->sample_rate,
                                  &decoder_->ch_layout, decoder_->sample_fmt, decoder_->sample_rate, 0, nullptr)) < 0 ||
        (rc = swr_init(converter_)) < 0)
        throw fail(LibavErrorText(rc));
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) throw fail("out of memory");

    info_.audioRate = decoder_->sample_rate;
    info_.channels = decoder_->ch_layout.nb_channels;
    info_.sampleType = SampleType::Float;
    const AVRational perSample{1, info_.audioRate};
    // The stream's duration is in its own time base and the container's in AV_TIME_BASE
    // (microseconds); for example, a container duration of 2,000,000 at 44100 Hz gives 88200
    // samples.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        info_.numAudioSamples = av_rescale_q(stream->duration, stream->time_base, perSample);
    else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        info_.numAudioSamples = av_rescale_q(format_->duration, AV_TIME_BASE_Q, perSample);
    else
        info_.numAudioSamples = countSamplesByReading();
    // Counting reads the file to its end, and the decoder has not run yet, so reading restarts at
    // sample 0 and the next frame's timestamp places the window.
    seekTo(0);
    if (normalize) {
        const float peak = measurePeak();
        // A peak of 0.125 gives a gain of 8; a silent file keeps a gain of 1.
        if (peak > 0) gain_ = 1.0f / peak;
        // Peak measuring decodes the whole stream, so reading is returned to the start.
        seekTo(0);
    }
}

// The window is cleared after each frame, so only one frame's samples are held at a time;
// windowStart_ goes stale, which the following seekTo resets.
float MpaSourceClip::measurePeak() {
    float peak = 0;
    while (decodeNextFrame()) {
        for (float s : window_) peak = std::max(peak, std::abs(s));
        window_.clear();
    }
    return peak;
}

MpaSourceClip::~MpaSourceClip() { release(); }

// Each libav free call takes the pointer's address and sets it to null afterwards.
void MpaSourceClip::release() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    swr_free(&converter_);
    avcodec_free_context(&decoder_);
    avformat_close_input(&format_);
}

// The clip carries no video, so every frame request fails.
FrameRef MpaSourceClip::getFrame(int) { throw Error("MPASource: the clip has no video"); }

// Streams without a stated duration (raw MPEG audio without a header, for one) are measured once
// by reading their packets; decoding is not needed for that.
int64_t MpaSourceClip::countSamplesByReading() {
    const AVStream* stream = format_->streams[stream_];
    int64_t total = 0;
    // Packets from other streams, and packets with no stated duration, add nothing; with a time
    // base of 1/44100, a packet duration of 1152 adds 1152 samples.
    while (av_read_frame(format_, packet_) >= 0) {
        if (packet_->stream_index == stream_ && packet_->duration > 0)
            total += av_rescale_q(packet_->duration, stream->time_base, AVRational{1, info_.audioRate});
        av_packet_unref(packet_);
    }
    return total;
}

void MpaSourceClip::seekTo(int64_t sample) {
    const AVStream* stream = format_->streams[stream_];
    // For example, sample 44100 at 44100 Hz in a 1/1000 time base is timestamp 1000, shifted by
    // the stream's start time.
    int64_t timestamp = av_rescale_q(sample, AVRational{1, info_.audioRate}, stream->time_base);
    if (stream->start_time != AV_NOPTS_VALUE) timestamp += stream->start_time;
    if (av_seek_frame(format_, stream_, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_BYTE);
    // Frames buffered from the old position must not reach the window.
    avcodec_flush_buffers(decoder_);
    window_.clear();
    windowStart_ = 0;
    endOfStream_ = false;
    // The window's true start is unknown until the next decoded frame reports its timestamp.
    needPosition_ = true;
}

void MpaSourceClip::appendConverted(AVFrame* frame) {
    if (needPosition_) {
        // The first frame after a seek says where the stream really is (seeks land on packet
        // boundaries at or before the target).
        const AVStream* stream = format_->streams[stream_];
        int64_t pts = frame->best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE) {
            if (stream->start_time != AV_NOPTS_VALUE) pts -= stream->start_time;
            // If the frame has no timestamp, the window start keeps the 0 that seekTo set.
            windowStart_ = av_rescale_q(pts, stream->time_base, AVRational{1, info_.audioRate});
        }
        needPosition_ = false;
    }
    const size_t old = window_.size();
    // This is an upper bound that includes samples the converter still buffers, so the window
    // grows first and then shrinks to what was actually written.
    const int room = swr_get_out_samples(converter_, frame->nb_samples);
    window_.resize(old + size_t(room) * info_.channels);
    uint8_t* out = reinterpret_cast<uint8_t*>(window_.data() + old);
    const int got = swr_convert(converter_, &out, room, const_cast<const uint8_t**>(frame->extended_data),
                                frame->nb_samples);
    // A negative result from swr_convert is treated as no samples.
    window_.resize(old + size_t(std::max(got, 0)) * info_.channels);
}

// Returns true after exactly one frame has been appended. When the decoder wants input (EAGAIN), a
// packet is read and sent, and the loop asks again; endOfStream_ stays set until the next seekTo.
bool MpaSourceClip::decodeNextFrame() {
    while (!endOfStream_) {
        int rc = avcodec_receive_frame(decoder_, frame_);
        if (rc == 0) {
            appendConverted(frame_);
            av_frame_unref(frame_);
            return true;
        }
        if (rc == AVERROR_EOF) {
            endOfStream_ = true;
            break;
        }
        if (rc != AVERROR(EAGAIN)) throw Error("MPASource: decoding \"" + path_ + "\" failed: " + LibavErrorText(rc));
        rc = av_read_frame(format_, packet_);
        if (rc < 0) {
            // Once the file is exhausted, a null packet makes the decoder return its remaining
            // frames and then AVERROR_EOF.
            avcodec_send_packet(decoder_, nullptr);  // drain what the decoder still holds
            continue;
        }
        if (packet_->stream_index == stream_) {
            rc = avcodec_send_packet(decoder_, packet_);
            // A damaged packet in a long music file costs a moment of sound, not the whole show.
            if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA)
                throw Error("MPASource: decoding \"" + path_ + "\" failed: " + LibavErrorText(rc));
        }
        av_packet_unref(packet_);
    }
    return false;
}

void MpaSourceClip::dropWindowBefore(int64_t sample) {
    // The drop never exceeds what the window holds. For example, with windowStart_ 1000, 500
    // samples held and sample 1200, 200 samples are dropped and the window then starts at 1200.
    const int64_t drop = std::min<int64_t>(sample - windowStart_, int64_t(window_.size()) / info_.channels);
    if (drop <= 0) return;
    window_.erase(window_.begin(), window_.begin() + drop * info_.channels);
    windowStart_ += drop;
}

void MpaSourceClip::getAudio(void* buffer, int64_t start, int64_t count) {
    if (count <= 0) return;
    const int channels = info_.channels;
    float* out = static_cast<float*>(buffer);
    // Zeroing first means any part outside [0, numAudioSamples), or any part the decoder never
    // reaches, comes out as silence; for example, start -100 with count 300 only fills 0..200.
    std::fill(out, out + count * channels, 0.0f);
    const int64_t from = std::max<int64_t>(start, 0);
    const int64_t to = std::min(start + count, info_.numAudioSamples);
    if (from >= to) return;

    // The decoder, the converter and the window are shared by every caller of this method.
    std::lock_guard<std::mutex> lock(mutex_);
    auto windowEnd = [&] { return windowStart_ + int64_t(window_.size()) / channels; };
    // Decoding cannot go backward, so requests before the window seek. At 44100 Hz with the window
    // ending at 100000, a request from 541000 decodes forward, while one from 541001 seeks.
    if (from < windowStart_ || from > windowEnd() + kSeekAheadSeconds * info_.audioRate) seekTo(from);
    // Keeps one second before `from`. In the loop, min(from, windowEnd()) stops the trimming from
    // passing the decoded end while decoding is still short of `from`, so memory stays near one
    // second, plus the request, plus one frame.
    dropWindowBefore(from - kKeepBehindSeconds * info_.audioRate);
    while (windowEnd() < to && decodeNextFrame()) dropWindowBefore(std::min(from, windowEnd()) - kKeepBehindSeconds * info_.audioRate);

    // Only the overlap is copied; a seek that landed after `from`, or a stream that ended early,
    // leaves zeros.
    const int64_t copyFrom = std::max(from, windowStart_);
    const int64_t copyTo = std::min(to, windowEnd());
    if (copyFrom < copyTo)
        std::memcpy(out + (copyFrom - start) * channels, window_.data() + (copyFrom - windowStart_) * channels,
                    size_t(copyTo - copyFrom) * channels * sizeof(float));
    // The gain also scales the padding, which stays zero.
    if (gain_ != 1.0f)
        for (float* s = out; s != out + count * channels; ++s) *s *= gain_;
}

}  // namespace vcore::plugins
