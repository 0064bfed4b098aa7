/*
 * Supplies the encoder with pictures at the output frame rate from a clip at its own rate. A
 * worker thread, started by the constructor, maps each output frame to a source frame and converts
 * it with swscale when size or pixel format differ. It pushes the result to a queue of at most
 * four frames, and next() takes them on the caller's thread. mutex_ guards the queue and the
 * stopping_, done_ and failure_ fields; changed_ wakes both sides. An error in the worker is
 * stored and rethrown by next() once the queued frames are used up.
 */
#include "core/encode/PicturePump.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cmath>

#include "core/avs/LibavPixelFormat.h"

namespace vcore {

namespace {

constexpr size_t kQueuedPictures = 4;

AVPixelFormat formatOf(PixelType type) {
    const AVPixelFormat format = LibavPixelFormat(type);
    if (format == AV_PIX_FMT_NONE) throw Error("the clip has no picture format the encoder can read");
    return format;
}

void releaseFrameRef(void* opaque, uint8_t*) { delete static_cast<FrameRef*>(opaque); }

}  // namespace

int64_t SourceFrameFor(int64_t k, AVRational src, AVRational out, int sourceFrames) {
    // round(k * src / out) in integers: k * src.num * out.den / (src.den * out.num)
    int64_t num = k * src.num * out.den;
    int64_t den = int64_t(src.den) * out.num;
    int64_t index = (2 * num + den) / (2 * den);
    return std::min<int64_t>(index, sourceFrames - 1);
}

// Rounds sourceFrames * out / src to the nearest integer: 250 frames at 25 fps give 300 at 30 fps.
// Any non-empty clip yields at least one frame. The limit caps the count at ceil(seconds * fps);
// subtracting 1e-9 stops floating error just above a whole number, such as 2 s at 30 fps, from
// adding a frame.
int64_t OutputFrameCount(int sourceFrames, AVRational src, AVRational out, double durationLimit) {
    int64_t num = int64_t(sourceFrames) * out.num * src.den;
    int64_t den = int64_t(out.den) * src.num;
    int64_t count = (2 * num + den) / (2 * den);
    if (sourceFrames > 0 && count == 0) count = 1;
    if (durationLimit > 0) count = std::min<int64_t>(count, int64_t(std::ceil(durationLimit * av_q2d(out) - 1e-9)));
    return count;
}

PicturePump::PicturePump(ClipRef clip, const VideoPlan& plan, int64_t outputFrames, AVRational sourceRate)
    : clip_(std::move(clip)), plan_(plan), outputFrames_(outputFrames), sourceRate_(sourceRate) {
    const VideoInfo& vi = clip_->info();
    AVPixelFormat from = formatOf(vi.pixelType);
    // No scaler is made when format and size already match; convert then hands on the clip's
    // planes unchanged.
    if (from != plan_.pixelFormat || vi.width != plan_.width || vi.height != plan_.height) {
        // Converting a full-size picture costs about as much as encoding it; slice threads
        // keep the puller ahead of the encoder.
        scaler_ = sws_alloc_context();
        bool ready = scaler_ && av_opt_set_int(scaler_, "srcw", vi.width, 0) >= 0 &&
                     av_opt_set_int(scaler_, "srch", vi.height, 0) >= 0 && av_opt_set_int(scaler_, "src_format", from, 0) >= 0 &&
                     av_opt_set_int(scaler_, "dstw", plan_.width, 0) >= 0 && av_opt_set_int(scaler_, "dsth", plan_.height, 0) >= 0 &&
                     av_opt_set_int(scaler_, "dst_format", plan_.pixelFormat, 0) >= 0 &&
                     av_opt_set_int(scaler_, "sws_flags", SWS_BICUBIC, 0) >= 0 && av_opt_set_int(scaler_, "threads", 0, 0) >= 0 &&
                     sws_init_context(scaler_, nullptr, nullptr) >= 0;
        if (!ready) {
            sws_freeContext(scaler_);
            throw Error(std::string("cannot convert the pictures to ") + av_get_pix_fmt_name(plan_.pixelFormat));
        }
        sourceFormat_ = from;
    }
    // The thread starts last, after scaler_ and sourceFormat_ are set, because produce reads them.
    thread_ = std::thread(&PicturePump::produce, this);
}

// stopping_ is set under the lock so a producer waiting for room sees it. The join comes before
// freeing queued frames and the scaler, which the thread may still be using.
PicturePump::~PicturePump() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    for (AVFrame* f : queue_) av_frame_free(&f);
    sws_freeContext(scaler_);
}

AVFrame* PicturePump::convert(const FrameRef& frame) {
    AVFrame* out = av_frame_alloc();
    if (!out) throw Error("out of memory");
    out->width = plan_.width;
    out->height = plan_.height;
    out->format = plan_.pixelFormat;
    if (!scaler_) {
        // Same size and format: the encoder reads the clip's own planes, kept alive by the frame.
        auto* keep = new FrameRef(frame);
        // The buffer only holds a reference, with a nominal size of 1. When the last user of the
        // frame lets go, releaseFrameRef deletes the FrameRef copy, and with it the hold on the
        // clip's frame; the planes are not copied.
        out->buf[0] = av_buffer_create(const_cast<uint8_t*>(frame->data(0)), 1, releaseFrameRef, keep, AV_BUFFER_FLAG_READONLY);
        if (!out->buf[0]) {
            delete keep;
            av_frame_free(&out);
            throw Error("out of memory");
        }
        for (int p = 0; p < frame->planeCount(); ++p) {
            out->data[p] = const_cast<uint8_t*>(frame->data(p));
            out->linesize[p] = frame->pitch(p);
        }
        return out;
    }
    AVFrame* in = av_frame_alloc();
    // av_frame_get_buffer allocates using the width, height and format set on out above.
    if (!in || av_frame_get_buffer(out, 0) < 0) {
        av_frame_free(&in);
        av_frame_free(&out);
        throw Error("out of memory");
    }
    in->width = frame->width();
    in->height = frame->height();
    in->format = sourceFormat_;
    for (int p = 0; p < frame->planeCount(); ++p) {
        in->data[p] = const_cast<uint8_t*>(frame->data(p));
        in->linesize[p] = frame->pitch(p);
    }
    int rc = sws_scale_frame(scaler_, out, in);
    av_frame_free(&in);
    if (rc < 0) {
        av_frame_free(&out);
        throw Error("cannot convert a picture");
    }
    return out;
}

void PicturePump::produce() {
    AVFrame* last = nullptr;
    try {
        const VideoInfo& vi = clip_->info();
        int64_t lastSource = -1;
        for (int64_t k = 0; k < outputFrames_; ++k) {
            int64_t source = SourceFrameFor(k, sourceRate_, plan_.frameRate, vi.numFrames);
            AVFrame* picture = nullptr;
            // A repeated source index, as when the output rate is higher, clones the previous
            // converted frame instead of fetching and converting again; last keeps one extra
            // reference for this.
            if (source == lastSource && last) {
                picture = av_frame_clone(last);  // a repeated frame shares the converted picture
            } else {
                picture = convert(clip_->getFrame(int(source)));
                lastSource = source;
            }
            if (!picture) throw Error("out of memory");
            av_frame_free(&last);
            last = av_frame_clone(picture);
            picture->pts = k;
            std::unique_lock lock(mutex_);
            // Blocks while four frames are queued, until next() takes one or the destructor asks
            // to stop.
            changed_.wait(lock, [&] { return stopping_ || queue_.size() < kQueuedPictures; });
            if (stopping_) {
                av_frame_free(&picture);
                break;
            }
            queue_.push_back(picture);
            changed_.notify_all();
        }
    } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
    }
    av_frame_free(&last);
    std::lock_guard lock(mutex_);
    done_ = true;
    changed_.notify_all();
}

// Queued frames are handed out before a stored failure is rethrown. nullptr means production
// ended, whether every output frame was delivered or the pump was stopped.
AVFrame* PicturePump::next() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !queue_.empty() || done_; });
    if (!queue_.empty()) {
        AVFrame* f = queue_.front();
        queue_.pop_front();
        changed_.notify_all();
        return f;
    }
    if (failure_) std::rethrow_exception(failure_);
    return nullptr;
}

}  // namespace vcore
