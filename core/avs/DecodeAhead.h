// Decodes pictures ahead of the frame pass on worker threads. Pictures are registered in the
// order the script built them, which is the order the frame pass needs them; the workers stay
// at most a few pictures ahead of the consumer so that memory stays bounded.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/avs/Clip.h"

namespace vcore {

class DecodeAhead {
public:
    using Job = std::function<FrameRef()>;

    explicit DecodeAhead(int window = 4) : window_(window) {}
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // Registers a decode and returns its ticket. The job must be safe to run on any thread.
    int add(Job job);
    // Starts the workers; before this every take() decodes on the caller's thread.
    void start(int threads);
    // The ticket's picture, decoded once: waits for a worker that has begun it, or decodes it on
    // the caller's thread. A ticket is handed out once; later calls return nullptr. Rethrows the
    // job's error.
    FrameRef take(int ticket);

private:
    enum class State { Waiting, Running, Done, Taken };
    struct Slot {
        Job job;
        State state = State::Waiting;
        FrameRef frame;
        std::exception_ptr error;
    };
    void work();
    int firstUntaken() const;

    int window_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Slot> slots_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
};

}  // namespace vcore
