/*
 * Keeps frames in a cache bounded in bytes, keyed by owner pointer and frame number: a list holds
 * entries most recent first, a map points from each key to its list node, and each method except
 * FrameBytes locks the mutex. find moves a hit to the front; insert adds at the front and then
 * drops entries from the back until the held bytes fit the limit. CachedClip asks the cache before
 * its source and stores what the source returns.
 */
#include "core/avs/FrameCache.h"

namespace vcore {

// Counts pitch times plane height for each plane, so row padding is included.
size_t FrameBytes(const Frame& frame) {
    size_t bytes = 0;
    for (int p = 0; p < frame.planeCount(); ++p) bytes += size_t(frame.pitch(p)) * frame.planeHeight(p);
    return bytes;
}

FrameRef FrameCache::find(const void* owner, int n) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(Key{owner, n});
    if (it == index_.end()) return nullptr;
    lru_.splice(lru_.begin(), lru_, it->second);
    return it->second->frame;
}

void FrameCache::insert(const void* owner, int n, const FrameRef& frame) {
    std::lock_guard lock(mutex_);
    size_t bytes = FrameBytes(*frame);
    // A frame larger than the whole limit is never cached.
    if (bytes > limit_) return;
    Key key{owner, n};
    // An existing key keeps its frame; the new one is dropped and its bytes are not added.
    if (index_.count(key)) return;
    lru_.push_front(Entry{key, frame, bytes});
    index_[key] = lru_.begin();
    held_ += bytes;
    evictOverLimit();
}

void FrameCache::forget(const void* owner) {
    std::lock_guard lock(mutex_);
    // The map orders keys by owner and then frame number, so starting at INT32_MIN reaches this
    // owner's first entry, and the loop stops where the owner changes.
    auto it = index_.lower_bound(Key{owner, INT32_MIN});
    while (it != index_.end() && it->first.first == owner) {
        held_ -= it->second->bytes;
        lru_.erase(it->second);
        it = index_.erase(it);
    }
}

void FrameCache::setLimit(size_t bytes) {
    std::lock_guard lock(mutex_);
    limit_ = bytes;
    evictOverLimit();
}

void FrameCache::evictOverLimit() {
    while (held_ > limit_ && !lru_.empty()) {
        held_ -= lru_.back().bytes;
        index_.erase(lru_.back().key);
        lru_.pop_back();
    }
}

FrameRef CachedClip::getFrame(int n) {
    if (FrameRef hit = cache_->find(this, n)) return hit;
    FrameRef frame = source_->getFrame(n);
    cache_->insert(this, n, frame);
    return frame;
}

}  // namespace vcore
