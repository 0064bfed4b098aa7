/*
 * Keeps each registered job in a slot of a deque, with a state that moves Waiting, Running, Done
 * on a worker, or straight from Waiting to Taken when take() reaches it first. One mutex guards
 * every slot, and one condition variable wakes both workers and takers on any change. Workers pick
 * only Waiting jobs within window_ slots of the first untaken one, so each take moves the window
 * forward.
 */
#include "core/avs/DecodeAhead.h"

namespace vcore {

DecodeAhead::~DecodeAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (auto& t : workers_) t.join();
}

int DecodeAhead::add(Job job) {
    std::lock_guard lock(mutex_);
    // Appending to a deque keeps references to earlier slots valid, which work() and take() rely
    // on while they hold a Slot& with the lock released.
    slots_.push_back(Slot{std::move(job), State::Waiting, nullptr, nullptr});
    return int(slots_.size()) - 1;
}

void DecodeAhead::start(int threads) {
    std::lock_guard lock(mutex_);
    // Starting a second time, or with no job registered, does nothing.
    if (!workers_.empty() || slots_.empty()) return;
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

int DecodeAhead::firstUntaken() const {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].state != State::Taken) return int(i);
    return int(slots_.size());
}

void DecodeAhead::work() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // With window 4 and slots 0 and 1 taken, workers may run only slots 2 to 5.
        int limit = std::min(int(slots_.size()), firstUntaken() + window_);
        int next = -1;
        for (int i = firstUntaken(); i < limit; ++i)
            if (slots_[i].state == State::Waiting) { next = i; break; }
        if (next < 0) {
            // Once every slot is taken, the worker ends.
            if (firstUntaken() >= int(slots_.size())) return;
            changed_.wait(lock);
            continue;
        }
        Slot& slot = slots_[next];
        slot.state = State::Running;
        Job job = slot.job;
        lock.unlock();
        FrameRef frame;
        std::exception_ptr error;
        try {
            frame = job();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        slot.frame = std::move(frame);
        slot.error = error;
        slot.state = State::Done;
        changed_.notify_all();
    }
}

FrameRef DecodeAhead::take(int ticket) {
    std::unique_lock lock(mutex_);
    if (ticket < 0 || ticket >= int(slots_.size())) return nullptr;
    Slot& slot = slots_[ticket];
    if (slot.state == State::Taken) return nullptr;
    if (slot.state == State::Waiting) {
        slot.state = State::Taken;
        Job job = std::move(slot.job);
        lock.unlock();
        changed_.notify_all();
        return job();
    }
    changed_.wait(lock, [&] { return slot.state == State::Done; });
    slot.state = State::Taken;
    slot.job = nullptr;
    FrameRef frame = std::move(slot.frame);
    std::exception_ptr error = slot.error;
    changed_.notify_all();
    if (error) std::rethrow_exception(error);
    return frame;
}

}  // namespace vcore
