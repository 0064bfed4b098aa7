#include "core/plugins/TransitionClip.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/plugins/FramePlanes.h"

namespace vcore::plugins {

namespace {
// Sample count of n frames: floor(n * rate * fps_den / fps_num), in 64 bits as the splices use it.
int64_t SamplesOfFrames(int64_t n, const VideoInfo& vi) {
    return n * vi.audioRate * int64_t(vi.fpsDen) / int64_t(vi.fpsNum);
}

int ClampFrame(int n, const VideoInfo& vi) { return std::clamp(n, 0, std::max(vi.numFrames - 1, 0)); }
}  // namespace

TransitionClip::TransitionClip(ClipRef under, ClipRef over, int frames, const char* function)
    : under_(std::move(under)), over_(std::move(over)) {
    if (!under_ || !over_) throw Error(std::string(function) + ": needs two clips");
    RequireSameFormat(under_->info(), over_->info(), function);
    if (frames < 0) throw Error(std::string(function) + ": the length must not be negative");
    if (frames > 0 && under_->info().numFrames == 0 && over_->info().numFrames == 0)
        throw Error(std::string(function) + ": both clips are empty");
    info_ = under_->info();
    info_.numFrames = frames;
    if (info_.hasAudio()) info_.numAudioSamples = SamplesOfFrames(frames, info_);
}

FrameRef TransitionClip::getFrame(int n) {
    // The stills handed to a transition may be shorter or longer than it; their last frame holds.
    // A still of no frames (a slide of 0 seconds before a transition of some) leaves the other
    // picture on its own rather than failing the whole show.
    const ClipRef& under = under_->info().numFrames > 0 ? under_ : over_;
    const ClipRef& over = over_->info().numFrames > 0 ? over_ : under_;
    FrameRef underFrame = under->getFrame(ClampFrame(n, under->info()));
    FrameRef overFrame = over->getFrame(ClampFrame(n, over->info()));
    return compose(*underFrame, *overFrame, Progress(n, info_.numFrames));
}

void TransitionClip::getAudio(void* buffer, int64_t start, int64_t count) {
    if (count <= 0) return;
    const int bytesPerSample = info_.bytesPerAudioSample();
    std::memset(buffer, 0, size_t(count) * bytesPerSample);
    const int64_t from = std::max<int64_t>(start, 0);
    const int64_t to = std::min(start + count, info_.numAudioSamples);
    if (from < to)
        under_->getAudio(static_cast<uint8_t*>(buffer) + (from - start) * bytesPerSample, from, to - from);
}

}  // namespace vcore::plugins
