// The progress bar during a making or preview, from the conversion core's own reports. Each
// run of the core reports its percentage (frames done of frames due) through the encoder's
// progress callback; this turns the frame pass and the final encode into one percentage,
// weighted by what each pass costs, with the time left once it can be estimated:
// "42 percent complete... 1:05 left". The bar never goes back during a making, reaches 100
// only for a making that produced its video, and a failed or stopped making says so instead.
//
// The animation (ProgressAnimation) stays for a core that reports nothing: it draws through
// AnimationWindow(), which lets its texts through until the first real reading, and its
// moving positions only once a while has passed without one; a core that reports starts with
// frame 0 well within that while, so its bar starts at 0 rather than wherever the animation was.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "job/MakingWindow.h"

namespace velora {

constexpr const char* kCompleteText = "100 percent complete...";
constexpr const char* kMakingStoppedText = "The making was stopped.";
constexpr const char* kMakingFailedText = "The making failed.";

// The frame pass's share of a whole making, in percent. Measured with bench/progress on a
// typical show, 40 photos of 1600 x 1200 at 4 s + 1 s each: with the first-start output format
// (MP4 Player, 192 x 144) the frame pass took 2.3 s of 7.4 s (31 %), with AVI 352 x 240 2.8 s of
// 10.3 s (27 %), with DVD 720 x 576 2.7 s of 33.5 s (8 %). The frame pass costs about the same
// for any output, the final encode grows with the frame size; the weight follows the small
// formats most shows are made for, and the time left, which comes from the running pass's own
// pace, stays right for the large ones once their final encode runs. A preview runs only the
// frame pass, which then is the whole bar.
constexpr int kFramePassShare = 30;

// How long the bar waits for a first reading before it animates.
constexpr std::chrono::milliseconds kSilentCoreAfter{5000};

// "N percent complete...", and " M:SS left" (" H:MM:SS left" from an hour on) when known.
std::string ProgressText(int percent, std::optional<std::chrono::seconds> left);

enum class MakingEnd { Made, Failed, Stopped };

class MakingProgress {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // clock: the time source (tests pass their own); empty: the steady clock.
    explicit MakingProgress(Clock clock = {});
    MakingProgress(const MakingProgress&) = delete;
    MakingProgress& operator=(const MakingProgress&) = delete;

    // The encoder's progress callback; user is a MakingProgress.
    static void Callback(int32_t percent, void* user);

    // A making or preview starts: readings go to window, mapped by the worker's `stage`.
    void Begin(MakingWindow& window, const std::atomic<int>& stage);
    // The running pass has done percent of its frames (any thread).
    void PassPercent(int percent);
    // The bar's last word on this making: 100 and "100 percent complete..." for a video made
    // (or a preview's player started), the failure or stop text otherwise. Later readings are
    // ignored until the next Begin.
    void End(MakingEnd end);

    // What the animation draws into; it passes the calls to the window until the first reading.
    MakingWindow& AnimationWindow() { return animationWindow_; }

    // The bar's position from the readings so far; -1 before the first one.
    int Position() const;

private:
    class AnimationGate : public MakingWindow {
    public:
        explicit AnimationGate(MakingProgress& progress) : progress_(progress) {}
        void EnableEditingControls(bool enable) override;
        bool OpenOutputFolderChecked() override;
        bool ShutdownChecked() override;
        void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override;
        void SetProgressPosition(int position) override;
        void SetProgressText(const std::string& text) override;

    private:
        MakingProgress& progress_;
    };

    using TimePoint = std::chrono::steady_clock::time_point;
    std::optional<std::chrono::seconds> TimeLeft(int stage, double passFraction, TimePoint now);

    bool AnimationMayMove() const;

    Clock clock_;
    AnimationGate animationWindow_{*this};
    mutable std::mutex lock_;
    MakingWindow* window_ = nullptr;
    const std::atomic<int>* stage_ = nullptr;
    bool ended_ = true;
    TimePoint begun_{};
    int position_ = -1;
    std::string text_;
    // The running pass: its stage, its first reading and when that came.
    int passStage_ = -1;
    double passStartFraction_ = 0;
    TimePoint passStart_{};
    std::optional<TimePoint> expectedEnd_;
};

}  // namespace velora
