/*
 * Runs a producer thread that pulls frames and their audio spans from the clip into a bounded
 * deque, ahead of a consumer that takes them with next or tryNext. The constructor starts the
 * thread. The mutex guards the deque, the done and stopping flags and the error text. itemTaken_
 * wakes the producer when a slot frees or a stop is asked. itemAdded_ wakes the consumer when an
 * item arrives or production ends. The destructor raises stopping_ and joins, so production may
 * end early without draining the clip.
 */
#include "core/player/FrameProducer.h"

#include <algorithm>
#include <exception>

namespace vplay {

namespace {

// The start sample is n * rate * den / num, rounded down by integer division. At 48000 Hz and
// 30000/1001 fps, frame 1 starts at 48048000 / 30000, which gives 1601.
int64_t AudioStartOfFrame(const vcore::VideoInfo& info, int n) {
    // A clip without a frame rate still needs a sound position; 25 is the show's rate.
    const int64_t num = info.fpsNum ? info.fpsNum : 25;
    // Without a rate, the denominator is forced to 1 alongside the 25, so a zero fpsNum is never
    // divided by.
    const int64_t den = info.fpsNum ? info.fpsDen : 1;
    return int64_t(n) * info.audioRate * den / num;
}

}  // namespace

// The count is the gap between two consecutive floors, so lengths may alternate. Frame 2 starts at
// 3203, which gives frame 1 a count of 1602 against frame 0's 1601.
AudioSpan AudioSpanOfFrame(const vcore::VideoInfo& info, int n) {
    const int64_t start = AudioStartOfFrame(info, n);
    return AudioSpan{start, AudioStartOfFrame(info, n + 1) - start};
}

// thread_ is declared last, so the thread starts only after every other member is initialised. A
// capacity of 0 is raised to 1 so the producer can ever proceed.
FrameProducer::FrameProducer(vcore::ClipRef clip, int frameCount, bool withAudio, size_t capacity)
    : clip_(std::move(clip)),
      frameCount_(std::clamp(frameCount, 0, clip_->info().numFrames)),
      withAudio_(withAudio && clip_->info().hasAudio()),
      capacity_(std::max<size_t>(capacity, 1)),
      thread_([this] { produce(); }) {}

// The flag is set under the lock before notifying, so a producer waiting for room cannot miss the
// wake-up.
FrameProducer::~FrameProducer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    itemTaken_.notify_all();
    thread_.join();
}

void FrameProducer::produce() {
    const vcore::VideoInfo& info = clip_->info();
    for (int n = 0; n < frameCount_; ++n) {
        {
            std::unique_lock lock(mutex_);
            // The producer waits here while the deque holds capacity_ items, which bounds how far
            // it runs ahead.
            itemTaken_.wait(lock, [this] { return stopping_ || items_.size() < capacity_; });
            if (stopping_) break;
        }
        PlayItem item;
        item.index = n;
        // The clip is called outside the lock, so the consumer can take items while a slow frame
        // is being made.
        try {
            item.frame = clip_->getFrame(n);
            if (withAudio_) {
                const AudioSpan span = AudioSpanOfFrame(info, n);
                item.audio.resize(size_t(span.count) * info.bytesPerAudioSample());
                if (span.count > 0) clip_->getAudio(item.audio.data(), span.start, span.count);
            }
        } catch (const std::exception& e) {
            std::lock_guard lock(mutex_);
            error_ = "frame " + std::to_string(n) + ": " + e.what();
            break;
        }
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(item));
        }
        itemAdded_.notify_one();
    }
    {
        // producerDone_ is set on every way out of the loop: all frames made, a stop, or an error.
        std::lock_guard lock(mutex_);
        producerDone_ = true;
    }
    itemAdded_.notify_all();
}

// The caller must hold mutex_. Taking an item frees a slot, so the producer is woken.
FrameProducer::Poll FrameProducer::takeLocked(PlayItem& item) {
    if (!items_.empty()) {
        item = std::move(items_.front());
        items_.pop_front();
        itemTaken_.notify_one();
        return Poll::Item;
    }
    return producerDone_ ? Poll::End : Poll::NotYet;
}

bool FrameProducer::next(PlayItem& item) {
    std::unique_lock lock(mutex_);
    // Returns false only once the deque is empty and the producer has finished.
    itemAdded_.wait(lock, [this] { return !items_.empty() || producerDone_; });
    return takeLocked(item) == Poll::Item;
}

FrameProducer::Poll FrameProducer::tryNext(PlayItem& item) {
    std::lock_guard lock(mutex_);
    return takeLocked(item);
}

std::string FrameProducer::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

}  // namespace vplay
