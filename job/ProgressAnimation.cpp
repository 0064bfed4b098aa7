/*
 * Picks the bar's text by stage and steps the bar's position in a loop until busy leaves 1;
 * ProgressAnimation runs that loop on an idle-priority thread.
 */
#include "job/ProgressAnimation.h"

#include "platform/ThreadPriority.h"

namespace velora {

const char* AnimationTextFor(int stage) {
    struct StageText {
        int stage;
        const char* text;
    };
    // Stage 3, the preview, prepares the same images as stage 1.
    static constexpr StageText kStageTexts[] = {
        {1, kPreparingImageText},
        {2, kMakingSlideShowText},
        {3, kPreparingImageText},
    };
    for (const StageText& row : kStageTexts)
        if (row.stage == stage) return row.text;
    // Null makes AnimateProgress keep its last text, which stays empty if no known stage has come
    // first.
    return nullptr;
}

void AnimateProgress(MakingWindow& window, const std::atomic<int>& busy, const std::atomic<int>& stage,
                     std::chrono::milliseconds period) {
    int position = 0;
    std::string text;
    while (busy.load() == 1) {
        position += 10;
        window.SetProgressPosition(position);
        if (const char* stageText = AnimationTextFor(stage.load())) text = stageText;
        window.SetProgressText(text);
        // The wrap comes after drawing, so 100 shows once before the next step draws 10: 90, 100,
        // 10.
        if (position >= 100) position = 0;
        std::this_thread::sleep_for(period);
    }
}

void ProgressAnimation::Start(MakingWindow& window, const std::atomic<int>& busy, const std::atomic<int>& stage,
                              std::chrono::milliseconds period) {
    // Joins any earlier thread first, since assigning to a joinable std::thread calls
    // std::terminate.
    Join();
    thread_ = platform::StartIdleThread([&window, &busy, &stage, period] { AnimateProgress(window, busy, stage, period); });
}

void ProgressAnimation::Join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace velora
