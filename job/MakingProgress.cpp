#include "job/MakingProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "job/ProgressAnimation.h"
#include "job/WorkerContext.h"

namespace velora {

namespace {

using namespace std::chrono_literals;

// Which part of the whole bar each pass fills, by the worker's `stage`.
struct PassSpan {
    int stage;
    int from, to;  // percent of the whole
};
constexpr PassSpan kPassSpans[] = {
    {kStagePreparingImages, 0, kFramePassShare},
    {kStageMaking, kFramePassShare, 100},
    {kStagePreview, 0, 100},
};

const PassSpan* SpanOf(int stage) {
    for (const PassSpan& span : kPassSpans)
        if (span.stage == stage) return &span;
    return nullptr;
}

// An estimate needs the pass to have run a little: the first frames of a pass are not typical
// (the core is still opening its inputs).
constexpr auto kEstimateAfter = 2s;
constexpr double kEstimateAfterFraction = 0.02;

}  // namespace

std::string ProgressText(int percent, std::optional<std::chrono::seconds> left) {
    std::string text = std::to_string(percent) + " percent complete...";
    if (!left) return text;
    const long long total = std::max<long long>(0, left->count());
    const long long hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
    char clock[32];
    if (hours > 0)
        std::snprintf(clock, sizeof clock, "%lld:%02lld:%02lld", hours, minutes, seconds);
    else
        std::snprintf(clock, sizeof clock, "%lld:%02lld", minutes, seconds);
    return text + " " + clock + " left";
}

MakingProgress::MakingProgress(Clock clock) : clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
}

void MakingProgress::Callback(int32_t percent, void* user) {
    if (user) static_cast<MakingProgress*>(user)->PassPercent(percent);
}

void MakingProgress::Begin(MakingWindow& window, const std::atomic<int>& stage) {
    std::lock_guard guard(lock_);
    window_ = &window;
    stage_ = &stage;
    ended_ = false;
    begun_ = clock_();
    position_ = -1;
    text_.clear();
    passStage_ = -1;
    passStartFraction_ = 0;
    passStart_ = {};
    expectedEnd_.reset();
}

int MakingProgress::Position() const {
    std::lock_guard guard(lock_);
    return position_;
}

void MakingProgress::PassPercent(int percent) {
    std::lock_guard guard(lock_);
    if (ended_ || !window_ || !stage_) return;
    const int stage = stage_->load();
    const PassSpan* span = SpanOf(stage);
    if (!span) return;
    // Each pass is named once as it starts, as the animation names it; a console keeps the
    // name on a line of its own.
    if (stage != passStage_)
        if (const char* stageText = AnimationTextFor(stage)) window_->SetProgressText(stageText);
    const double fraction = std::clamp(percent, 0, 100) / 100.0;
    // 100 belongs to the end: the video still has to be checked.
    const int overall = std::min(99, int(std::floor(span->from + (span->to - span->from) * fraction)));
    const int position = std::max(position_, overall);
    const std::string text = ProgressText(position, TimeLeft(stage, fraction, clock_()));
    if (position == position_ && text == text_) return;
    position_ = position;
    text_ = text;
    window_->ShowMakingProgress(position_, text_);
}

std::optional<std::chrono::seconds> MakingProgress::TimeLeft(int stage, double fraction, TimePoint now) {
    if (stage != passStage_) {
        passStage_ = stage;
        passStartFraction_ = fraction;
        passStart_ = now;
    }
    const auto elapsed = now - passStart_;
    const double done = fraction - passStartFraction_;
    if (elapsed >= kEstimateAfter && done >= kEstimateAfterFraction) {
        const double passSeconds = std::chrono::duration<double>(elapsed).count() / done;
        double leftSeconds = passSeconds * (1 - fraction);
        // In the frame pass of a making the final encode is still to come; it costs what the
        // weights say, measured by this pass's own pace.
        if (stage == kStagePreparingImages)
            leftSeconds += passSeconds * (100 - kFramePassShare) / double(kFramePassShare);
        expectedEnd_ = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(leftSeconds));
    }
    // Between estimates (a new pass that has not run long enough yet) the last one counts down.
    if (!expectedEnd_) return std::nullopt;
    const auto left = std::max(std::chrono::steady_clock::duration::zero(), *expectedEnd_ - now);
    return std::chrono::ceil<std::chrono::seconds>(left);
}

void MakingProgress::End(MakingEnd end) {
    std::lock_guard guard(lock_);
    if (ended_ || !window_) return;
    ended_ = true;
    switch (end) {
        case MakingEnd::Made:
            position_ = 100;
            text_ = kCompleteText;
            window_->ShowMakingProgress(position_, text_);
            break;
        case MakingEnd::Failed:
            text_ = kMakingFailedText;
            window_->SetProgressText(text_);
            break;
        case MakingEnd::Stopped:
            text_ = kMakingStoppedText;
            window_->SetProgressText(text_);
            break;
    }
}

bool MakingProgress::AnimationMayMove() const { return clock_() - begun_ >= kSilentCoreAfter; }

void MakingProgress::AnimationGate::EnableEditingControls(bool enable) {
    if (progress_.window_) progress_.window_->EnableEditingControls(enable);
}

bool MakingProgress::AnimationGate::OpenOutputFolderChecked() {
    return progress_.window_ && progress_.window_->OpenOutputFolderChecked();
}

bool MakingProgress::AnimationGate::ShutdownChecked() {
    return progress_.window_ && progress_.window_->ShutdownChecked();
}

void MakingProgress::AnimationGate::ShowMessage(const std::string& text, const std::string& caption,
                                                MessageIcon icon) {
    if (progress_.window_) progress_.window_->ShowMessage(text, caption, icon);
}

void MakingProgress::AnimationGate::SetProgressPosition(int position) {
    std::lock_guard guard(progress_.lock_);
    if (progress_.ended_ || progress_.position_ >= 0 || !progress_.window_) return;
    progress_.window_->SetProgressPosition(progress_.AnimationMayMove() ? position : 0);
}

void MakingProgress::AnimationGate::SetProgressText(const std::string& text) {
    std::lock_guard guard(progress_.lock_);
    if (progress_.ended_ || progress_.position_ >= 0 || !progress_.window_) return;
    progress_.window_->SetProgressText(text);
}

}  // namespace velora
