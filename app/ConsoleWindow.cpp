#include "app/ConsoleWindow.h"

namespace velora {

void ConsoleWindow::ShowMessage(const std::string& text, const std::string&, MessageIcon) {
    std::lock_guard guard(lock_);
    messages_.push_back(text);
    err_ << text << '\n' << std::flush;
}

void ConsoleWindow::SetProgressText(const std::string& text) {
    std::lock_guard guard(lock_);
    if (text == lastText_) return;
    lastText_ = text;
    if (!text.empty()) err_ << text << '\n' << std::flush;
}

std::vector<std::string> ConsoleWindow::Messages() const {
    std::lock_guard guard(lock_);
    return messages_;
}

}  // namespace velora
