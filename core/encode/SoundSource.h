// Where the sound of an output comes from: a script clip's own audio or a sound file (the
// music). Both deliver interleaved float samples at their own rate, in order.
#pragma once

#include "core/avs/Clip.h"

#include <memory>
#include <string>

namespace vcore {

// The lowest sample rate the core takes. Below it nothing is music, and the resampling up to the
// output's rate would multiply every sample into thousands.
constexpr int kMinSoundRate = 1000;

class SoundSource {
public:
    virtual ~SoundSource() = default;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;
    // Fills up to maxFrames frames (one sample per channel each); 0 means the sound has ended.
    virtual int read(float* out, int maxFrames) = 0;
};

// The clip's audio from its first sample to its last. Throws vcore::Error when it has none.
std::unique_ptr<SoundSource> ClipSound(ClipRef clip);

// Any file libavformat reads with a sound stream. Throws vcore::Error naming the file.
std::unique_ptr<SoundSource> OpenSoundFile(const std::string& path);

}  // namespace vcore
