// Frames that clips have produced, kept so that a repeated request (a still shown for many
// frames, the same slide spliced twice) does not recompute them. One least-recently-used list
// for the whole script, bounded in bytes.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "core/avs/Clip.h"

namespace vcore {

class FrameCache {
public:
    explicit FrameCache(size_t limitBytes = size_t(256) << 20) : limit_(limitBytes) {}

    FrameRef find(const void* owner, int n);
    void insert(const void* owner, int n, const FrameRef& frame);
    void forget(const void* owner);

    void setLimit(size_t bytes);
    size_t limit() const { return limit_; }
    size_t bytesHeld() const { return held_; }

private:
    using Key = std::pair<const void*, int>;
    struct Entry { Key key; FrameRef frame; size_t bytes; };
    void evictOverLimit();

    std::mutex mutex_;
    size_t limit_;
    size_t held_ = 0;
    std::list<Entry> lru_;  // most recent first
    std::map<Key, std::list<Entry>::iterator> index_;
};

size_t FrameBytes(const Frame& frame);

// Wraps every clip a function returns: frames go through the shared cache.
class CachedClip : public Clip {
public:
    CachedClip(ClipRef source, std::shared_ptr<FrameCache> cache) : source_(std::move(source)), cache_(std::move(cache)) {}
    ~CachedClip() override { cache_->forget(this); }
    const VideoInfo& info() const override { return source_->info(); }
    FrameRef getFrame(int n) override;
    void getAudio(void* buffer, int64_t start, int64_t count) override { source_->getAudio(buffer, start, count); }
    const ClipRef& source() const { return source_; }

private:
    ClipRef source_;
    std::shared_ptr<FrameCache> cache_;
};

// The clip behind any cache layers, for filters that talk to a particular source directly.
template <class T>
T* FindClipBehindCache(const ClipRef& clip) {
    Clip* c = clip.get();
    while (auto* cached = dynamic_cast<CachedClip*>(c)) c = cached->source().get();
    return dynamic_cast<T*>(c);
}

}  // namespace vcore
