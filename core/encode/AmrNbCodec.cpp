// AMR-NB narrow-band speech coding for the cell-phone family, through opencore-amrnb: 160
// samples of 8 kHz mono in, one storage-format frame (table-of-contents byte first) out, as
// 3GP's 'samr' track stores them.
#include "core/encode/AudioCodec.h"

#include "core/avs/Clip.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <opencore-amrnb/interf_enc.h>
}

#include <iterator>

namespace vcore {

namespace {

// One AMR-NB frame is 20 ms at 8000 Hz, that is 160 samples, which frameSize reports so callers
// hand over exactly that many.
constexpr int kAmrFrameSamples = 160;
// Room for the largest storage-format frame: the 12.2 kb/s mode's 31 bytes of speech after its one
// header byte.
constexpr int kAmrMaxFrameBytes = 32;

struct AmrMode {
    Mode mode;
    int bitrate;
};

// Ordered by rising bitrate; the constructor's scan relies on that order to end on the highest
// mode that fits.
const AmrMode kAmrModes[] = {
    {MR475, 4750}, {MR515, 5150}, {MR59, 5900}, {MR67, 6700}, {MR74, 7400}, {MR795, 7950}, {MR102, 10200}, {MR122, 12200},
};

class AmrNbCodec : public AudioCodec {
public:
    explicit AmrNbCodec(const AudioPlan& plan) {
        if (plan.sampleRate != 8000 || plan.channels != 1) throw Error("AMR-NB needs 8000 Hz mono sound");
        // Starting at the lowest mode means a bitrate under every entry still gets 4750 b/s. The
        // scan then keeps the last mode no more than 50 b/s above the asked rate: 7000 gives MR67
        // at 6700, and 12200 gives MR122.
        mode_ = kAmrModes[0];
        for (const auto& m : kAmrModes)
            if (m.bitrate <= plan.bitrate + 50) mode_ = m;  // "12.20k" is 12200
        // The argument 0 asks for no discontinuous transmission.
        state_ = Encoder_Interface_init(0);
        if (!state_) throw Error("cannot start the AMR-NB encoder");
    }
    ~AmrNbCodec() override { Encoder_Interface_exit(state_); }

    int frameSize() const override { return kAmrFrameSamples; }
    AVRational timeBase() const override { return {1, 8000}; }

    void fillParameters(AVCodecParameters* p) const override {
        p->codec_type = AVMEDIA_TYPE_AUDIO;
        p->codec_id = AV_CODEC_ID_AMR_NB;
        p->sample_rate = 8000;
        av_channel_layout_default(&p->ch_layout, 1);
        p->bit_rate = mode_.bitrate;
        p->frame_size = kAmrFrameSamples;
        p->format = AV_SAMPLE_FMT_S16;
    }

    void encode(const AVFrame* frame, const PacketSink& sink) override {
        if (!frame) return;  // no delay: every frame comes out at once
        // Zero-initialised, so a last frame shorter than 160 samples is padded with silence; the
        // copy below also stops at 160.
        short speech[kAmrFrameSamples] = {0};
        const short* in = reinterpret_cast<const short*>(frame->data[0]);
        for (int k = 0; k < frame->nb_samples && k < kAmrFrameSamples; ++k) speech[k] = in[k];
        unsigned char out[kAmrMaxFrameBytes];
        int bytes = Encoder_Interface_Encode(state_, mode_.mode, speech, out, 0);
        if (bytes <= 0) throw Error("the AMR-NB encoder failed");
        AVPacket* packet = av_packet_alloc();
        if (!packet || av_new_packet(packet, bytes) < 0) {
            av_packet_free(&packet);
            throw Error("out of memory");
        }
        std::copy(out, out + bytes, packet->data);
        packet->pts = packet->dts = frame->pts;
        // 160 ticks of the 1/8000 time base, which is 20 ms. The packet is freed as soon as sink
        // returns, so a sink that keeps it must take its own reference.
        packet->duration = kAmrFrameSamples;
        sink(packet);
        av_packet_free(&packet);
    }

private:
    AmrMode mode_{};
    void* state_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioCodec> OpenAmrNbCodec(const AudioPlan& plan) { return std::make_unique<AmrNbCodec>(plan); }

}  // namespace vcore
