// The progress bar's animation while a making or preview runs and the conversion core reports
// nothing of its own progress (see MakingProgress, which lets it through only then): the bar
// shows that work is going on, 10, 20, ..., 100, 10, ... every period, with a text chosen by
// `stage`, until `busy` drops to 0. How the bar ends is the worker's to say (MakingProgress::End).
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "job/MakingWindow.h"

namespace velora {

constexpr const char* kPreparingImageText = "Preparing image,Please wait ...";
constexpr const char* kMakingSlideShowText = "Making SlideShow,Please wait ...";

// The bar's text for a stage; null for a stage that keeps the last text.
const char* AnimationTextFor(int stage);

// The animation loop itself, on the calling thread; returns once `busy` is no longer 1.
void AnimateProgress(MakingWindow& window, const std::atomic<int>& busy, const std::atomic<int>& stage,
                     std::chrono::milliseconds period);

// Runs AnimateProgress on its own thread at idle priority. The thread ends by itself within
// one period after `busy` drops; Join (or the destructor) waits for that, so the thread never
// outlives the window and flags it uses.
class ProgressAnimation {
public:
    ProgressAnimation() = default;
    ~ProgressAnimation() { Join(); }
    ProgressAnimation(const ProgressAnimation&) = delete;
    ProgressAnimation& operator=(const ProgressAnimation&) = delete;

    void Start(MakingWindow& window, const std::atomic<int>& busy, const std::atomic<int>& stage,
               std::chrono::milliseconds period);
    void Join();

private:
    std::thread thread_;
};

}  // namespace velora
