// Pulls the pictures of a clip one at a time on a thread of its own, in output order, turns
// them into the encoder's size and pixel format (libswscale) and hands them over through a
// small bounded queue, so memory stays flat however long the show is.
#pragma once

#include "core/avs/Clip.h"
#include "core/encode/OutputPlan.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
}

struct SwsContext;

namespace vcore {

// Output frame k shows source frame round(k * sourceRate / outputRate), as a frame-rate
// converter that drops or repeats frames does; the duration stays the same.
int64_t SourceFrameFor(int64_t outputFrame, AVRational sourceRate, AVRational outputRate, int sourceFrames);
int64_t OutputFrameCount(int sourceFrames, AVRational sourceRate, AVRational outputRate, double durationLimit);

class PicturePump {
public:
    // sourceRate: the rate the clip's frames are taken at; equal to the plan's rate, every
    // frame is used once.
    PicturePump(ClipRef clip, const VideoPlan& plan, int64_t outputFrames, AVRational sourceRate);
    ~PicturePump();
    PicturePump(const PicturePump&) = delete;
    PicturePump& operator=(const PicturePump&) = delete;

    // The next picture (pts = its output frame number), or nullptr after the last. The caller
    // frees it. Rethrows what went wrong while the clip produced or the picture was converted.
    AVFrame* next();

private:
    void produce();
    AVFrame* convert(const FrameRef& frame);

    ClipRef clip_;
    VideoPlan plan_;
    int64_t outputFrames_;
    AVRational sourceRate_;
    ::SwsContext* scaler_ = nullptr;
    AVPixelFormat sourceFormat_ = AV_PIX_FMT_NONE;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<AVFrame*> queue_;
    bool done_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace vcore
