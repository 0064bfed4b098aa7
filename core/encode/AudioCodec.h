// One sound encoder behind one interface: libavcodec's encoders and opencore-amrnb (which
// Debian's libavcodec does not carry).
#pragma once

#include "core/encode/OutputPlan.h"

#include <functional>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vcore {

using PacketSink = std::function<void(AVPacket*)>;

class AudioCodec {
public:
    virtual ~AudioCodec() = default;
    virtual int frameSize() const = 0;      // samples per frame handed to encode(); 0: any
    virtual AVRational timeBase() const = 0;  // of the packets' timestamps
    // Parameters of the stream the container is told about.
    virtual void fillParameters(AVCodecParameters* parameters) const = 0;
    // frame == nullptr drains the encoder.
    virtual void encode(const AVFrame* frame, const PacketSink& sink) = 0;
};

// globalHeader: the container wants the codec's setup in its header (MP4, 3GP, ...).
std::unique_ptr<AudioCodec> OpenAudioCodec(const AudioPlan& plan, bool globalHeader);

// opencore-amrnb at the mode nearest below the asked bit rate.
std::unique_ptr<AudioCodec> OpenAmrNbCodec(const AudioPlan& plan);

}  // namespace vcore
