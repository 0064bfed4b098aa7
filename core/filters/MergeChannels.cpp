// MergeChannels: the channels of several clips side by side; video and length of the first.
#include <cstring>
#include <vector>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

class MergeChannelsClip : public FilterClip {
public:
    // Channel counts add up; everything else comes from the first clip.
    explicit MergeChannelsClip(std::vector<ClipRef> clips) : clips_(std::move(clips)) {
        vi_ = clips_.front()->info();
        vi_.channels = 0;
        for (const auto& c : clips_) vi_.channels += c->info().channels;
    }
    FrameRef getFrame(int n) override { return clips_.front()->getFrame(n); }
    // Each clip is read into part, then copied sample by sample into its own channel slots of the
    // interleaved output. Example: stereo plus mono gives 3 channels, with the stereo clip in
    // slots 0..1 and the mono clip in slot 2.
    void getAudio(void* buffer, int64_t start, int64_t count) override {
        const int bytes = vi_.bytesPerChannelSample();
        auto* out = static_cast<uint8_t*>(buffer);
        int offset = 0;
        std::vector<uint8_t> part;
        for (const auto& clip : clips_) {
            const int channels = clip->info().channels;
            // bytes comes from the merged info, so every clip is assumed to share the first clip's
            // sample size. The conversion in CreateMergeChannels keeps that so.
            part.resize(size_t(count) * channels * bytes);
            ReadAudioLimited(*clip, part.data(), start, count, clip->info().numAudioSamples);
            for (int64_t i = 0; i < count; ++i)
                std::memcpy(out + (size_t(i) * vi_.channels + offset) * bytes, part.data() + size_t(i) * channels * bytes,
                            size_t(channels) * bytes);
            offset += channels;
        }
    }

private:
    std::vector<ClipRef> clips_;
};

Value CreateMergeChannels(const Arguments& args, ScriptEnvironment&) {
    std::vector<ClipRef> clips;
    for (const Value& v : args.list(0)) clips.push_back(std::get<ClipRef>(v));
    for (const auto& c : clips)
        if (!c->info().hasAudio()) FilterError("MergeChannels", "every clip needs audio");
    bool mixed = false;
    for (const auto& c : clips) {
        if (c->info().audioRate != clips[0]->info().audioRate) FilterError("MergeChannels", "the sample rates of the clips do not match");
        // Any mismatch of sample type converts all clips to float, so they share one sample size.
        mixed |= c->info().sampleType != clips[0]->info().sampleType;
    }
    // A single clip is returned as it is, but only after the audio checks.
    if (clips.size() == 1) return clips[0];
    if (mixed)
        for (auto& c : clips) c = AudioAsFloat(c);
    return ClipRef(std::make_shared<MergeChannelsClip>(std::move(clips)));
}

}  // namespace

void RegisterMergeChannels(FunctionRegistrar& r) { r.addFunction("MergeChannels", "c+", CreateMergeChannels); }

}  // namespace vcore
