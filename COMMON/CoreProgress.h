// Reading the conversion core's progress report (its "-progress" file) while the core runs.
// The core writes blocks of key=value lines, each ending in its "progress" line:
// "frame=N", "total_frames=M", "progress=continue" or "progress=end". The reader turns them
// into the run's percentage, frames done of frames due.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace velora {

// The report's file in the work folder.
constexpr const char* kCoreProgressName = "vcore.progress";

// Takes the report piece by piece, as it grows; a block counts once its "progress" line is in.
class CoreProgressReader {
public:
    // Returns true when a complete block was read that changed the percentage.
    bool Feed(std::string_view bytes);
    // 0..100; -1 until a block with frames due came in.
    int Percent() const { return percent_; }
    bool Ended() const { return ended_; }

private:
    bool TakeLine(std::string_view line);

    std::string pending_;
    long long frame_ = -1, total_ = -1;
    int percent_ = -1;
    bool ended_ = false;
};

// Watches the report file on a thread of its own from construction until Finish (or the
// destructor), calling report with each new percentage. The file may appear late or never:
// a core that reports nothing simply causes no call.
class CoreProgressWatcher {
public:
    CoreProgressWatcher(std::string path, std::function<void(int percent)> report);
    ~CoreProgressWatcher() { Finish(); }
    CoreProgressWatcher(const CoreProgressWatcher&) = delete;
    CoreProgressWatcher& operator=(const CoreProgressWatcher&) = delete;

    // Reads what the core wrote last and stops watching; call once the core has ended.
    void Finish();

private:
    void Watch();
    void ReadNew();

    const std::string path_;
    const std::function<void(int)> report_;
    CoreProgressReader reader_;
    long long offset_ = 0;
    std::mutex lock_;
    std::condition_variable wake_;
    bool finishing_ = false;
    std::thread thread_;
};

}  // namespace velora
