/*
 * Writes progress and messages to one error stream under one lock, so calls from different threads
 * do not interleave. A bar redrawn with a carriage return is ended by a newline before any other
 * text.
 */
#include "app/ConsoleWindow.h"

#include <algorithm>

namespace velora {

namespace {

constexpr int kBarWidth = 20;

std::string Bar(int position) {
    // Position 45 fills 45 * 20 / 100 = 9 cells with '#' and 11 with blanks. Clamping keeps a
    // position below 0 or above 100 within the bar.
    const int filled = std::clamp(position, 0, 100) * kBarWidth / 100;
    return "[" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') + "] ";
}

}  // namespace

void ConsoleWindow::EndBarLine() {
    if (barLength_ == 0) return;
    err_ << '\n';
    barLength_ = 0;
}

void ConsoleWindow::ShowMessage(const std::string& text, const std::string&, MessageIcon) {
    std::lock_guard guard(lock_);
    EndBarLine();
    messages_.push_back(text);
    err_ << text << '\n' << std::flush;
}

void ConsoleWindow::SetProgressText(const std::string& text) {
    std::lock_guard guard(lock_);
    if (text == lastText_) return;
    // Recorded even when empty, so the same text coming after a blank one is printed again.
    lastText_ = text;
    if (text.empty()) return;
    EndBarLine();
    err_ << text << '\n' << std::flush;
}

void ConsoleWindow::ShowMakingProgress(int position, const std::string& text) {
    std::lock_guard guard(lock_);
    lastText_ = text;
    if (terminal_) {
        std::string line = Bar(position) + text;
        const size_t length = line.size();
        // Blanks over what a longer line before left behind.
        if (length < barLength_) line.append(barLength_ - length, ' ');
        err_ << '\r' << line << std::flush;
        barLength_ = std::max<size_t>(length, 1);
        return;
    }
    // Position 45 is tenth 4. A line is printed only when the tenth rises, and lastTenth_ starting
    // at -1 lets position 0 print.
    const int tenth = position / 10;
    if (tenth <= lastTenth_) return;
    lastTenth_ = tenth;
    err_ << text << '\n' << std::flush;
}

std::vector<std::string> ConsoleWindow::Messages() const {
    std::lock_guard guard(lock_);
    return messages_;
}

}  // namespace velora
