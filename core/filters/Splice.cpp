// The two splices: `+` (UnalignedSplice, audio of the second clip right after the first one's
// samples) and `++` (AlignedSplice, audio of the second clip at the first frame it belongs to).
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/avs/FrameCache.h"
#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

class SpliceClip : public FilterClip {
public:
    // Each part records where its first frame and its first sample fall in the spliced clip.
    struct Part {
        ClipRef clip;
        int firstFrame;
        int64_t firstSample;
    };

    SpliceClip(std::vector<ClipRef> clips, bool aligned) : aligned_(aligned) {
        // The format comes from the first clip; CreateSplice has already checked that the others
        // match.
        vi_ = clips.front()->info();
        int64_t frames = 0, samples = 0;
        for (auto& clip : clips) {
            // Aligned parts start at the sample of their first frame; unaligned ones start right
            // after the previous part's samples, so a first clip of 19000 samples puts the next at
            // 19000.
            int64_t start = aligned ? AudioSamplesFromFrames(vi_, frames) : samples;
            parts_.push_back(Part{clip, int(frames), start});
            frames += clip->info().numFrames;
            samples = start + clip->info().numAudioSamples;
        }
        // The frame count is capped at INT32_MAX.
        vi_.numFrames = int(std::min<int64_t>(frames, INT32_MAX));
        vi_.numAudioSamples = vi_.hasAudio() ? samples : 0;
    }

    const std::vector<Part>& parts() const { return parts_; }
    bool aligned() const { return aligned_; }

    FrameRef getFrame(int n) override {
        // Finds the first part that starts after n; stepping back then skips parts that have no
        // frames.
        auto it = std::upper_bound(parts_.begin(), parts_.end(), n, [](int f, const Part& p) { return f < p.firstFrame; });
        // The last part that starts at or before n and has frames there.
        while (it != parts_.begin()) {
            --it;
            if (n < it->firstFrame + it->clip->info().numFrames) return it->clip->getFrame(n - it->firstFrame);
        }
        throw Error("Splice: frame " + std::to_string(n) + " is out of range");
    }

    void getAudio(void* buffer, int64_t start, int64_t count) override {
        // Silence goes in first so that stretches no part covers stay silent.
        FillSilence(buffer, vi_, count);
        int bps = vi_.bytesPerAudioSample();
        auto* out = static_cast<uint8_t*>(buffer);
        for (size_t i = 0; i < parts_.size(); ++i) {
            const Part& part = parts_[i];
            // In an aligned splice a part's audio ends where the next part's begins.
            int64_t end = part.firstSample + part.clip->info().numAudioSamples;
            // Audio that runs past a part's frames is cut where the next part's audio begins.
            if (aligned_ && i + 1 < parts_.size()) end = parts_[i + 1].firstSample;
            int64_t from = std::max(start, part.firstSample);
            int64_t to = std::min(start + count, end);
            if (to <= from) continue;
            // Reads the overlap, placed by its offset in the buffer and in the part's own samples.
            ReadAudioLimited(*part.clip, out + (from - start) * bps, from - part.firstSample, to - from,
                             part.clip->info().numAudioSamples);
        }
    }

private:
    std::vector<Part> parts_;
    bool aligned_;
};

// Each clip is compared with the first, so any mismatch stops the splice with the matching
// message.
void CheckCompatible(const VideoInfo& a, const VideoInfo& b) {
    if (a.hasVideo() != b.hasVideo()) FilterError("Splice", "one clip has video and the other doesn't (not allowed)");
    if (a.hasAudio() != b.hasAudio()) FilterError("Splice", "one clip has audio and the other doesn't (not allowed)");
    if (a.hasVideo()) {
        if (a.width != b.width || a.height != b.height) FilterError("Splice", "Frame sizes don't match");
        if (a.pixelType != b.pixelType) FilterError("Splice", "Video formats don't match");
        double fa = a.fps(), fb = b.fps();
        // The frame rates need only agree to a relative 1e-6.
        if (std::fabs(fa - fb) > 1e-6 * std::max(fa, fb)) FilterError("Splice", "Video framerate doesn't match");
    }
    if (a.hasAudio()) {
        if (a.channels != b.channels) FilterError("Splice", "The number of audio channels doesn't match");
        if (a.audioRate != b.audioRate) FilterError("Splice", "The audio sample rate doesn't match");
    }
}

Value CreateSplice(const Arguments& args, bool aligned) {
    std::vector<ClipRef> clips;
    for (const Value& v : args.list(0)) clips.push_back(std::get<ClipRef>(v));
    for (size_t i = 1; i < clips.size(); ++i) CheckCompatible(clips[0]->info(), clips[i]->info());
    // When the sample types differ, every clip is converted to float so the output has one type.
    bool mixedSamples = std::any_of(clips.begin(), clips.end(), [&](const ClipRef& c) {
        return c->info().sampleType != clips[0]->info().sampleType;
    });
    std::vector<ClipRef> parts;
    for (auto& clip : clips) {
        ClipRef c = mixedSamples ? AudioAsFloat(clip) : clip;
        // A chain of splices (the image script adds one slide a line) stays one flat list.
        auto* inner = FindClipBehindCache<SpliceClip>(c);
        // The first clip is flattened only when it is a splice of the same kind and was not
        // converted, so its parts keep their sample type and their positions.
        if (inner && inner->aligned() == aligned && c == clip && parts.empty()) {
            for (const auto& part : inner->parts()) parts.push_back(part.clip);
        } else {
            parts.push_back(c);
        }
    }
    // A single clip is returned unchanged.
    if (parts.size() == 1) return parts.front();
    return ClipRef(std::make_shared<SpliceClip>(std::move(parts), aligned));
}

}  // namespace

void RegisterSplice(FunctionRegistrar& r) {
    r.addFunction("UnalignedSplice", "c+", [](const Arguments& a, ScriptEnvironment&) { return CreateSplice(a, false); });
    r.addFunction("AlignedSplice", "c+", [](const Arguments& a, ScriptEnvironment&) { return CreateSplice(a, true); });
}

}  // namespace vcore
