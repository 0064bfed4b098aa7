/*
 * Encodes the output's sound in steps the caller drives. pull applies the gain and resamples a
 * block of the source into an audio FIFO in the encoder's format. encodeFrames cuts frames from
 * that FIFO, stamps each with the running sample count and hands the packets to the output file.
 * encodeUntil alternates the two, and finish reads the rest and drains the codec. maxSamples caps
 * the real samples handed to the encoder.
 */
#include "core/encode/SoundEncoder.h"

#include "core/avs/Clip.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

namespace vcore {

namespace {

constexpr int kPullFrames = 4096;      // source samples read per step
constexpr int kVariableFrameSize = 1024;  // chunk for encoders that take any frame size (PCM)

}  // namespace

SoundEncoder::SoundEncoder(const AudioPlan& plan, SoundSource& source, OutputFile& output, int volume, int64_t maxSamples)
    : plan_(plan), source_(source), output_(output), maxSamples_(maxSamples) {
    AVFormatContext* oc = output.context();
    codec_ = OpenAudioCodec(plan, oc->oformat->flags & AVFMT_GLOBALHEADER);
    stream_ = avformat_new_stream(oc, nullptr);
    if (!stream_) throw Error("out of memory");
    codec_->fillParameters(stream_->codecpar);
    stream_->time_base = codec_->timeBase();

    if (source.sampleRate() < kMinSoundRate)
        throw Error("the sound's sample rate of " + std::to_string(source.sampleRate()) + " Hz is below the lowest the core takes (" +
                    std::to_string(kMinSoundRate) + " Hz)");
    // Each step reads no more source than makes about kPullFrames output samples, so the
    // resampler's buffers stay small whatever the ratio of the rates.
    pullFrames_ = int(std::clamp<int64_t>(int64_t(kPullFrames) * source.sampleRate() / plan.sampleRate, 1, kPullFrames));

    AVChannelLayout in{}, out{};
    av_channel_layout_default(&in, source.channels());
    av_channel_layout_default(&out, plan.channels);
    int rc = swr_alloc_set_opts2(&resampler_, &out, plan.sampleFormat, plan.sampleRate, &in, AV_SAMPLE_FMT_FLT,
                                 source.sampleRate(), 0, nullptr);
    if (rc < 0 || swr_init(resampler_) < 0) throw Error("cannot convert the sound to " + std::to_string(plan.sampleRate) + " Hz");
    fifo_ = av_audio_fifo_alloc(plan.sampleFormat, plan.channels, kPullFrames);
    frame_ = av_frame_alloc();
    if (!fifo_ || !frame_) throw Error("out of memory");
    // The old -vol scaled samples by value / 256 (256 = unchanged) and clipped at full scale.
    gain_ = float(std::max(volume, 0)) / 256.0f;
}

SoundEncoder::~SoundEncoder() {
    av_frame_free(&frame_);
    if (fifo_) av_audio_fifo_free(fifo_);
    swr_free(&resampler_);
}

// Reads one block of the source into the FIFO in the encoder's format; at the source's end
// also what the resampler still holds.
void SoundEncoder::pull() {
    int channels = source_.channels();
    input_.resize(size_t(pullFrames_) * channels);
    int got = source_.read(input_.data(), pullFrames_);
    if (gain_ != 1.0f)
        for (size_t k = 0; k < size_t(got) * channels; ++k) input_[k] = std::clamp(input_[k] * gain_, -1.0f, 1.0f);

    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(input_.data())};
    // Bounds what this call can produce, including what the resampler still holds from earlier
    // calls.
    int room = swr_get_out_samples(resampler_, got);
    if (room > 0) {
        uint8_t** converted = nullptr;
        if (av_samples_alloc_array_and_samples(&converted, nullptr, plan_.channels, room, plan_.sampleFormat, 0) < 0)
            throw Error("out of memory");
        // When the source returned nothing, passing no input makes the resampler flush its
        // remaining samples. This happens once, because ended_ is then set and no caller pulls
        // again.
        int made = swr_convert(resampler_, converted, room, got > 0 ? in : nullptr, got);
        // A short FIFO write is turned into the error value so the buffers below are still freed
        // before throwing.
        if (made > 0 && av_audio_fifo_write(fifo_, reinterpret_cast<void**>(converted), made) < made) made = -1;
        av_freep(&converted[0]);
        av_freep(&converted);
        if (made < 0) throw Error("cannot convert the sound");
    }
    if (got == 0) ended_ = true;
}

// Hands whole frames to the encoder; the last partial frame is filled with silence.
void SoundEncoder::encodeFrames(bool flushing) {
    int frameSize = codec_->frameSize() > 0 ? codec_->frameSize() : kVariableFrameSize;
    auto sink = [this](AVPacket* p) { output_.writePacket(p, stream_, codec_->timeBase()); };
    while (true) {
        int available = av_audio_fifo_size(fifo_);
        int64_t allowed = maxSamples_ < 0 ? available : std::min<int64_t>(available, maxSamples_ - written_);
        if (allowed <= 0 || (allowed < frameSize && !flushing)) break;
        int take = int(std::min<int64_t>(allowed, frameSize));
        av_frame_unref(frame_);
        frame_->format = plan_.sampleFormat;
        av_channel_layout_default(&frame_->ch_layout, plan_.channels);
        frame_->sample_rate = plan_.sampleRate;
        // A codec with a fixed frame size always gets a full frame. With a frame size of 1024 and
        // 300 samples left while flushing, the frame holds 300 samples and 724 of silence, because
        // the silence is laid down before the FIFO read overwrites the start. written_ grows only
        // by the real samples, so padding never uses up the limit.
        frame_->nb_samples = codec_->frameSize() > 0 ? frameSize : take;
        if (av_frame_get_buffer(frame_, 0) < 0) throw Error("out of memory");
        av_samples_set_silence(frame_->extended_data, 0, frame_->nb_samples, plan_.channels, plan_.sampleFormat);
        av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame_->extended_data), take);
        frame_->pts = written_;
        written_ += take;
        codec_->encode(frame_, sink);
    }
    if (flushing) {
        // Samples left in the FIFO beyond the limit are dropped before the codec is drained.
        if (maxSamples_ >= 0 && written_ >= maxSamples_) av_audio_fifo_reset(fifo_);
        codec_->encode(nullptr, sink);
    }
}

void SoundEncoder::encodeUntil(double seconds) {
    // 2.5 s at 48000 Hz gives 120000. encodeFrames writes every whole frame the FIFO holds, so
    // written_ can end above the target.
    int64_t target = int64_t(std::ceil(seconds * plan_.sampleRate));
    if (maxSamples_ >= 0) target = std::min(target, maxSamples_);
    int frameSize = codec_->frameSize() > 0 ? codec_->frameSize() : kVariableFrameSize;
    while (written_ < target) {
        if (av_audio_fifo_size(fifo_) < frameSize && !ended_) {
            pull();
            continue;
        }
        int64_t before = written_;
        encodeFrames(false);
        // No progress means either that less than a frame is left after the source ended, which
        // waits for finish, or that the limit is reached.
        if (written_ == before) break;  // the source has ended or the duration limit is reached
    }
}

void SoundEncoder::finish() {
    // Stops reading once the FIFO and what is already written cover the limit. Encoding inside the
    // loop keeps the FIFO from growing with the rest of the source.
    while (!ended_ && (maxSamples_ < 0 || written_ + av_audio_fifo_size(fifo_) < maxSamples_)) {
        pull();
        encodeFrames(false);
    }
    encodeFrames(true);
}

}  // namespace vcore
