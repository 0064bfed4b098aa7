// AudioDub: the video of one clip with the audio of another, each kept as it is.
#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

class AudioDubClip : public FilterClip {
public:
    AudioDubClip(ClipRef video, ClipRef audio) : video_(std::move(video)), audio_(std::move(audio)) {
        // Frame count, size and rate come from the video clip; only the four audio fields are
        // replaced.
        vi_ = video_->info();
        const VideoInfo& a = audio_->info();
        vi_.audioRate = a.audioRate;
        vi_.channels = a.channels;
        vi_.sampleType = a.sampleType;
        vi_.numAudioSamples = a.numAudioSamples;
    }
    FrameRef getFrame(int n) override { return video_->getFrame(n); }
    void getAudio(void* buffer, int64_t start, int64_t count) override {
        // Reads are bounded by the audio clip's own sample count, not by the video's length.
        ReadAudioLimited(*audio_, buffer, start, count, audio_->info().numAudioSamples);
    }

private:
    ClipRef video_, audio_;
};

Value CreateAudioDub(const Arguments& args, ScriptEnvironment&) {
    ClipRef first = args.asClip(0), second = args.asClip(1);
    // The order of the arguments does not matter. When both pairings fit, the first clip gives the
    // picture; when neither fits, an error is thrown.
    if (first->info().hasVideo() && second->info().hasAudio()) return ClipRef(std::make_shared<AudioDubClip>(first, second));
    if (second->info().hasVideo() && first->info().hasAudio()) return ClipRef(std::make_shared<AudioDubClip>(second, first));
    FilterError("AudioDub", "need an audio and a video track");
}

}  // namespace

void RegisterAudioDub(FunctionRegistrar& r) { r.addFunction("AudioDub", "cc", CreateAudioDub); }

}  // namespace vcore
