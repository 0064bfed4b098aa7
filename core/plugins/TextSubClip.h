// TextSub(clip, string file, int charset=1, float fps=-1): burns an SSA/ASS (or SubRip .srt)
// subtitle file into every frame with libass. Frame n is drawn at 10^7 * n / fps in 100 ns units, the subtitle
// clock of the classic filter, so event times are met to the millisecond libass counts in.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/avs/Clip.h"

struct ass_library;
struct ass_renderer;
struct ass_track;

namespace vcore::plugins {

class TextSubClip : public Clip {
public:
    // fps <= 0 takes the clip's own frame rate.
    TextSubClip(ClipRef child, const std::string& file, double fps);

    const VideoInfo& info() const override { return child_->info(); }
    FrameRef getFrame(int n) override;
    void getAudio(void* buffer, int64_t start, int64_t count) override { child_->getAudio(buffer, start, count); }

    // The libass time of frame n, in milliseconds.
    int64_t frameTimeMs(int n) const;

private:
    ClipRef child_;
    double fps_ = 0;  // 0: the clip's exact ratio
    std::mutex mutex_;  // libass renderers are not thread-safe
    std::unique_ptr<ass_library, void (*)(ass_library*)> library_;
    std::unique_ptr<ass_renderer, void (*)(ass_renderer*)> renderer_;
    std::unique_ptr<ass_track, void (*)(ass_track*)> track_;
    FrameRef lastSource_, lastFrame_;  // the last frame drawn and the picture it was drawn on
};

}  // namespace vcore::plugins
