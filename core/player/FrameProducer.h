// Pulls the clip's frames, and the sound that belongs to each, on a thread of its own, a few
// frames ahead of the display, so that a slow frame does not freeze the window. It is the only
// thread that asks the clip for anything while it runs: clips are not made for concurrent use.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/avs/Clip.h"

namespace vplay {

// The audio samples (per channel) that play while frame n is shown: from where frame n starts
// up to where frame n + 1 starts, so that consecutive spans join without gap or overlap.
struct AudioSpan {
    int64_t start = 0;
    int64_t count = 0;
};
AudioSpan AudioSpanOfFrame(const vcore::VideoInfo& info, int n);

struct PlayItem {
    int index = 0;
    vcore::FrameRef frame;
    std::vector<uint8_t> audio;  // interleaved samples in the clip's own format
};

class FrameProducer {
public:
    enum class Poll { Item, NotYet, End };

    // Produces frames 0 .. frameCount - 1 (clamped to the clip), with their sound when
    // withAudio is set and the clip has sound. At most `capacity` items wait at a time.
    FrameProducer(vcore::ClipRef clip, int frameCount, bool withAudio, size_t capacity = 8);
    ~FrameProducer();
    FrameProducer(const FrameProducer&) = delete;
    FrameProducer& operator=(const FrameProducer&) = delete;

    // Waits for the next item; false at the end (all frames produced, or an error).
    bool next(PlayItem& item);
    // Does not wait.
    Poll tryNext(PlayItem& item);
    // The clip's failure message when production stopped on an error; empty otherwise.
    std::string error() const;
    int frameCount() const { return frameCount_; }

private:
    void produce();
    Poll takeLocked(PlayItem& item);

    vcore::ClipRef clip_;
    const int frameCount_;
    const bool withAudio_;
    const size_t capacity_;

    mutable std::mutex mutex_;
    std::condition_variable itemAdded_;
    std::condition_variable itemTaken_;
    std::deque<PlayItem> items_;
    bool producerDone_ = false;
    bool stopping_ = false;
    std::string error_;
    std::thread thread_;
};

}  // namespace vplay
