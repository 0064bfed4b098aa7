// GetChannel: chosen channels of a clip's audio (1-based, any order, repeats allowed).
#include <cstring>
#include <vector>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

class GetChannelClip : public FilterClip {
public:
    // The info copies the child's and changes only the channel count, one per pick; repeats count
    // each time, so picking 1, 1 from mono gives two channels.
    GetChannelClip(ClipRef child, std::vector<int> channels) : child_(std::move(child)), picked_(std::move(channels)) {
        vi_ = child_->info();
        vi_.channels = int(picked_.size());
    }
    FrameRef getFrame(int n) override { return child_->getFrame(n); }
    void getAudio(void* buffer, int64_t start, int64_t count) override {
        const int bytes = vi_.bytesPerChannelSample();
        const int sourceChannels = child_->info().channels;
        // The child's interleaved samples for the same range land in a scratch buffer sized count
        // × source channels × sample bytes.
        std::vector<uint8_t> all(size_t(count) * sourceChannels * bytes);
        child_->getAudio(all.data(), start, count);
        auto* out = static_cast<uint8_t*>(buffer);
        // Output channel c of sample i comes from source channel picked_[c]. With picks {2, 0} of
        // 3 channels at 2 bytes, output (i, 0) reads source offset (i*3+2)*2.
        for (int64_t i = 0; i < count; ++i)
            for (size_t c = 0; c < picked_.size(); ++c)
                std::memcpy(out + (size_t(i) * picked_.size() + c) * bytes,
                            all.data() + (size_t(i) * sourceChannels + picked_[c]) * bytes, bytes);
    }

private:
    ClipRef child_;
    std::vector<int> picked_;  // 0-based
};

Value CreateGetChannel(const Arguments& args, ScriptEnvironment&) {
    ClipRef child = args.asClip(0);
    std::vector<int> picked;
    for (const Value& v : args.list(1)) {
        int ch = std::get<int>(v);
        if (ch < 1) FilterError("GetChannel", "There are no channels below 1!");
        // Checking every pick against the child's channel count here means getAudio never reads
        // past a source sample.
        if (ch > child->info().channels) FilterError("GetChannel", "Attempted to request a channel that didn't exist!");
        // Stored 0-based, as getAudio indexes with it directly.
        picked.push_back(ch - 1);
    }
    return ClipRef(std::make_shared<GetChannelClip>(child, std::move(picked)));
}

}  // namespace

void RegisterGetChannel(FunctionRegistrar& r) {
    r.addFunction("GetChannel", "ci+", CreateGetChannel);
    r.addFunction("GetChannels", "ci+", CreateGetChannel);
}

}  // namespace vcore
