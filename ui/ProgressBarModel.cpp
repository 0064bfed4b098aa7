/*
 * Keeps the bar's range, position, step, colours and text. Setters return the previous value or
 * whether anything changed, so the widget can decide when to repaint. SetPos also caches the
 * filled length in pixels, and Layout turns the state into the filled and empty rectangles plus
 * the text to draw.
 */
#include "ui/ProgressBarModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace velora {

void ProgressBarModel::SetRange16(uint32_t packed) {
    // Low 16 bits give the minimum and high 16 bits the maximum; for example 0x00C80014 gives 20
    // to 200.
    SetRange(static_cast<int>(packed & 0xFFFF), static_cast<int>(packed >> 16));
}

void ProgressBarModel::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

int ProgressBarModel::GetRange(bool whichLow, ProgressRange* range) const {
    if (range) *range = {minimum_, maximum_};
    return whichLow ? minimum_ : maximum_;
}

// Length is the fraction of the range times clientWidth, truncated. For example 10 in 0..100 at 50
// pixels gives 5, and 11 gives 5.5, still 5 and so unchanged. barLength_ starts at -1, so the
// first call always reports a change.
int ProgressBarModel::SetPos(int position, int clientWidth, bool* lengthChanged) {
    int previous = std::exchange(position_, position);
    int length = barLength_;
    // An empty range has no length to show; keeping the old one avoids a division by zero.
    if (maximum_ != minimum_)
        length = static_cast<int>(static_cast<double>(position_ - minimum_) /
                                  (maximum_ - minimum_) * clientWidth);
    bool changed = length != barLength_;
    barLength_ = length;
    if (lengthChanged) *lengthChanged = changed;
    return previous;
}

int ProgressBarModel::SetStep(int step) { return std::exchange(step_, step); }

ColorRef ProgressBarModel::SetBarColor(ColorRef color) { return std::exchange(barColor_, color); }

ColorRef ProgressBarModel::SetBackgroundColor(ColorRef color) {
    return std::exchange(backgroundColor_, color);
}

ColorRef ProgressBarModel::SetTextColor(ColorRef color) { return std::exchange(textColor_, color); }

bool ProgressBarModel::SetShowText(bool show) { return std::exchange(showText_, show) != show; }

bool ProgressBarModel::SetText(const std::string& text) {
    if (text == text_) return false;
    text_ = text;
    return true;
}

// When the text is at least bufferSize long, no terminator is written: "Making" into 4 bytes gives
// "Maki" with no '\0'.
int ProgressBarModel::GetText(char* buffer, int bufferSize) const {
    if (!buffer || bufferSize <= 0) return 0;
    int length = static_cast<int>(text_.size());
    int copied = std::min(bufferSize, length);
    std::memcpy(buffer, text_.data(), static_cast<size_t>(copied));
    if (copied < bufferSize) buffer[copied] = '\0';
    return copied;
}

ProgressLayout ProgressBarModel::Layout(int width, int height, bool vertical) const {
    ProgressLayout layout;
    // Covers both an empty range and a reversed one, before the division below.
    if (minimum_ >= maximum_) {
        layout.drawNothing = true;
        return layout;
    }
    double fraction = static_cast<double>(position_ - minimum_) / (maximum_ - minimum_);
    if (vertical) {
        // Vertical bars fill from the bottom: at 37% of a height of 100, top is 100 - 37 = 63.
        int top = height - static_cast<int>(height * fraction);
        layout.done = {0, top, width, height};
        layout.rest = {0, 0, width, top};
    } else {
        int right = static_cast<int>(width * fraction);
        layout.done = {0, 0, right, height};
        layout.rest = {right, 0, width, height};
    }
    layout.drawText = showText_ && !vertical;
    if (layout.drawText) {
        if (!text_.empty()) {
            layout.text = text_;
        } else {
            char percent[32];
            // The percentage is truncated toward zero, not rounded.
            std::snprintf(percent, sizeof percent, "%d%%", static_cast<int>(fraction * 100));
            layout.text = percent;
        }
    }
    return layout;
}

}  // namespace velora
