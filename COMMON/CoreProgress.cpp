/*
 * Turns the conversion core's growing progress report into a percentage. CoreProgressReader
 * collects the bytes and cuts them into lines, and it only acts when a block's "progress" line
 * arrives. CoreProgressWatcher owns a thread that reopens the file about every 100 ms, reads only
 * the bytes past its last offset, and feeds them to its reader. Finish stops the watcher and
 * triggers one last read.
 */
#include "COMMON/CoreProgress.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace velora {

namespace {

// Often enough for a bar that moves smoothly; a core run takes seconds at the least.
constexpr std::chrono::milliseconds kReadPeriod{100};

// Returns -1 unless the whole text is a decimal number; for example "12x" and "" both give -1.
long long Number(std::string_view text) {
    const std::string digits(text);
    char* end = nullptr;
    const long long value = std::strtoll(digits.c_str(), &end, 10);
    return end != digits.c_str() && *end == '\0' ? value : -1;
}

}  // namespace

bool CoreProgressReader::Feed(std::string_view bytes) {
    pending_.append(bytes);
    bool changed = false;
    size_t start = 0;
    // Only complete lines are taken; a trailing partial line stays in pending_ until a later Feed
    // brings its newline.
    for (size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1)
        changed = TakeLine(std::string_view(pending_).substr(start, end - start)) || changed;
    pending_.erase(0, start);
    return changed;
}

bool CoreProgressReader::TakeLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
    // frame_ and total_ only record values; nothing changes the percentage until the block's
    // "progress" line arrives.
    if (key == "frame") frame_ = Number(value);
    if (key == "total_frames") total_ = Number(value);
    if (key != "progress") return false;

    if (value == "end") ended_ = true;
    int percent = percent_;
    // Worked cases: frame 130 of 100 is capped at 100; frame 1 of 200 gives 0; with total 0 the
    // previous percentage is kept. An "end" forces 100 whatever the frame count.
    if (ended_)
        percent = 100;
    else if (total_ > 0 && frame_ >= 0)
        percent = int(std::min(frame_, total_) * 100 / total_);
    const bool changed = percent != percent_;
    percent_ = percent;
    return changed;
}

CoreProgressWatcher::CoreProgressWatcher(std::string path, std::function<void(int percent)> report)
    : path_(std::move(path)), report_(std::move(report)) {
    thread_ = std::thread([this] { Watch(); });
}

void CoreProgressWatcher::Finish() {
    {
        std::lock_guard guard(lock_);
        // Makes a second Finish, such as the destructor's after an explicit call, return at once.
        if (finishing_ && !thread_.joinable()) return;
        finishing_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void CoreProgressWatcher::Watch() {
    std::unique_lock guard(lock_);
    while (!finishing_) {
        guard.unlock();
        ReadNew();
        guard.lock();
        // Waits up to kReadPeriod between reads, but wakes at once when Finish sets finishing_.
        wake_.wait_for(guard, kReadPeriod, [this] { return finishing_; });
    }
    guard.unlock();
    // The core has ended: what it wrote last is all there is.
    ReadNew();
}

void CoreProgressWatcher::ReadNew() {
    // The file is reopened on each read because the core may create it late; until it exists,
    // nothing is read.
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    in.seekg(offset_);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return;
    offset_ += static_cast<long long>(bytes.size());
    // report_ is only called when a complete block changed the percentage, so repeated readings
    // never cause repeated calls.
    if (reader_.Feed(bytes) && report_) report_(reader_.Percent());
}

}  // namespace velora
