// StackHorizontal and StackVertical: clips side by side or one above the other. The result is
// as long as the longest clip (a shorter one holds its last frame) and has the first clip's
// sound.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

class StackClip : public FilterClip {
public:
    // Widths (across) or heights (down) add up, and the frame count is the largest of all the
    // clips'.
    StackClip(std::vector<ClipRef> clips, bool across) : clips_(std::move(clips)), across_(across) {
        vi_ = clips_.front()->info();
        for (size_t i = 1; i < clips_.size(); ++i) {
            const VideoInfo& other = clips_[i]->info();
            if (across_) vi_.width += other.width;
            else vi_.height += other.height;
            vi_.numFrames = std::max(vi_.numFrames, other.numFrames);
        }
    }

    FrameRef getFrame(int n) override {
        auto out = std::make_shared<Frame>(vi_.width, vi_.height, vi_.pixelType);
        // Offsets are kept per plane because subsampled planes advance by smaller amounts than
        // plane 0.
        std::vector<int> offset(size_t(out->planeCount()), 0);  // bytes across, or rows down, per plane
        for (const ClipRef& clip : clips_) {
            const int frames = clip->info().numFrames;
            // A clip with no frames is skipped, and its area is not written.
            if (frames <= 0) continue;
            // A shorter clip repeats its last frame.
            FrameRef part = clip->getFrame(std::min(n, frames - 1));
            for (int p = 0; p < out->planeCount(); ++p) {
                for (int y = 0; y < part->planeHeight(p); ++y) {
                    uint8_t* row = across_ ? out->data(p) + size_t(y) * out->pitch(p) + offset[p]
                                           : out->data(p) + size_t(y + offset[p]) * out->pitch(p);
                    // Copies rowSize bytes, so the padding beyond each row is left as it was.
                    std::memcpy(row, part->data(p) + size_t(y) * part->pitch(p), part->rowSize(p));
                }
                offset[p] += across_ ? part->rowSize(p) : part->planeHeight(p);
            }
        }
        return out;
    }
    void getAudio(void* buffer, int64_t start, int64_t count) override {
        // Only the first clip's audio is used, limited to its own length.
        ReadAudioLimited(*clips_.front(), buffer, start, count, clips_.front()->info().numAudioSamples);
    }

private:
    std::vector<ClipRef> clips_;
    bool across_;
};

Value CreateStack(const Arguments& args, bool across) {
    const char* name = across ? "StackHorizontal" : "StackVertical";
    std::vector<ClipRef> clips;
    for (const Value& v : args.list(0)) clips.push_back(std::get<ClipRef>(v));
    // Every clip, the first included, is checked against the first one.
    const VideoInfo& first = clips.front()->info();
    for (const ClipRef& clip : clips) {
        const VideoInfo& vi = clip->info();
        if (!vi.hasVideo()) FilterError(name, "every clip needs video");
        if (vi.pixelType != first.pixelType) FilterError(name, "the clips' video formats differ");
        if (across ? vi.height != first.height : vi.width != first.width)
            FilterError(name, across ? "the clips' heights differ" : "the clips' widths differ");
    }
    // A single clip needs no stacking.
    if (clips.size() == 1) return clips.front();
    return ClipRef(std::make_shared<StackClip>(std::move(clips), across));
}

}  // namespace

void RegisterStack(FunctionRegistrar& r) {
    r.addFunction("StackHorizontal", "c+", [](const Arguments& a, ScriptEnvironment&) { return CreateStack(a, true); });
    r.addFunction("StackVertical", "c+", [](const Arguments& a, ScriptEnvironment&) { return CreateStack(a, false); });
}

}  // namespace vcore
