// Stand-ins for the window, the display timeouts, the shutdown and the conversion core, shared
// by the worker tests. One event log, in call order, lets a test check what happened when.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/AviDefaultInputs_test_support.h"
#include "COMMON/CEncoderCntl.h"
#include "model/BuildMakeJob.h"
#include "job/MakingWindow.h"
#include "platform/Shutdown.h"
#include "platform/SystemTimeouts.h"

namespace velora::testing {

namespace fs = std::filesystem;

class EventLog {
public:
    void Add(const std::string& event) {
        std::lock_guard guard(lock_);
        events_.push_back(event);
    }
    std::vector<std::string> Events() const {
        std::lock_guard guard(lock_);
        return events_;
    }
    bool Contains(const std::string& event) const { return IndexOf(event) >= 0; }
    int IndexOf(const std::string& event) const {
        std::lock_guard guard(lock_);
        for (size_t i = 0; i < events_.size(); ++i)
            if (events_[i] == event) return int(i);
        return -1;
    }
    int Count(const std::string& event) const {
        std::lock_guard guard(lock_);
        int count = 0;
        for (const std::string& e : events_) count += e == event;
        return count;
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> events_;
};

// Records every call; the progress calls go to their own lists, since the animation thread
// interleaves them with the worker's calls.
class RecordingWindow : public MakingWindow {
public:
    explicit RecordingWindow(EventLog& log) : log_(log) {}

    void EnableEditingControls(bool enable) override {
        controlsEnabled = enable;
        log_.Add(enable ? "controls enabled" : "controls disabled");
    }
    bool OpenOutputFolderChecked() override { return openChecked; }
    bool ShutdownChecked() override { return shutdownChecked; }
    void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) override {
        log_.Add("message " + text + " | " + caption + (icon == MessageIcon::Error ? " | error" : " | info"));
    }
    void SetProgressPosition(int position) override {
        std::lock_guard guard(lock_);
        positions_.push_back(position);
        if (onPosition) onPosition(int(positions_.size()));
    }
    void SetProgressText(const std::string& text) override {
        std::lock_guard guard(lock_);
        texts_.push_back(text);
    }

    std::vector<int> Positions() const {
        std::lock_guard guard(lock_);
        return positions_;
    }
    std::vector<std::string> Texts() const {
        std::lock_guard guard(lock_);
        return texts_;
    }
    std::string LastText() const {
        std::lock_guard guard(lock_);
        return texts_.empty() ? std::string() : texts_.back();
    }

    bool openChecked = false;
    bool shutdownChecked = false;
    std::atomic<bool> controlsEnabled{true};
    std::function<void(int count)> onPosition;  // called with the number of positions so far

private:
    EventLog& log_;
    mutable std::mutex lock_;
    std::vector<int> positions_;
    std::vector<std::string> texts_;
};

class FakeTimeouts : public platform::SystemTimeouts {
public:
    explicit FakeTimeouts(EventLog& log) : log_(log) {}
    bool Has(platform::TimeoutKind kind) override { return values.count(kind) > 0; }
    int32_t Read(platform::TimeoutKind kind) override {
        log_.Add("read " + Name(kind));
        return values.at(kind);
    }
    void Write(platform::TimeoutKind kind, int32_t seconds) override {
        log_.Add("write " + Name(kind) + " " + std::to_string(seconds));
        values.at(kind) = seconds;
    }
    static std::string Name(platform::TimeoutKind kind) {
        switch (kind) {
        case platform::TimeoutKind::LowPower: return "low-power";
        case platform::TimeoutKind::PowerOff: return "power-off";
        case platform::TimeoutKind::ScreenSaver: return "screen-saver";
        }
        return "?";
    }

    std::map<platform::TimeoutKind, int32_t> values;

private:
    EventLog& log_;
};

class RecordingShutdown : public platform::SystemShutdown {
public:
    explicit RecordingShutdown(EventLog& log) : log_(log) {}
    bool RequestShutdown() override {
        log_.Add("shutdown");
        return true;
    }

private:
    EventLog& log_;
};

// What the stand-in conversion core leaves at the path after -y of the final encode.
enum class CoreOutput { Video, ZeroBytes, Nothing };

inline fs::path FreshFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const fs::path folder = fs::path(VELORA_TEST_TMP) / "worker" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A shell script in the program folder in place of vcore.exe: it leaves a nested folder in the
// work folder (its current folder), an empty throw-away file for the frame pass and the chosen
// output for the final encode. The frame pass takes a moment, as a real one does, so the
// progress animation (an idle-priority thread) always gets to show its text.
inline void InstallStandInCore(const std::string& programFolder, CoreOutput output) {
    const char* finalEncode = output == CoreOutput::Video       ? "printf 'not empty' > \"$out\""
                              : output == CoreOutput::ZeroBytes ? ": > \"$out\""
                                                                : ":";
    const std::string core = programFolder + "vcore.exe";
    std::ofstream(core) << "#!/bin/sh\n"
                           "out=\n"
                           "while [ $# -gt 0 ]; do [ \"$1\" = -y ] && out=\"$2\"; shift; done\n"
                           "mkdir -p frames/deeper && echo frame > frames/deeper/velora000000.ebmp\n"
                           "case \"$out\" in *.mpg) sleep 0.3; : > \"$out\" ;; *) "
                        << finalEncode << " ;; esac\n";
    fs::permissions(core, fs::perms::owner_all);
}

inline void IgnoreProgress(int32_t, void*) {}

// The AVI family's defaults with two slides whose pictures exist (their content is never read
// by the stand-in core).
inline MakeJobInputs TwoSlideInputs(const fs::path& folder, int stage) {
    fs::create_directories(folder / "pictures");
    std::ofstream(folder / "pictures" / "a.jpg") << "a";
    std::ofstream(folder / "pictures" / "b.jpg") << "b";
    fs::create_directories(folder / "out");
    MakeJobInputs in = AviDefaultInputs((folder / "out").string() + "/");
    in.slides = {{(folder / "pictures" / "a.jpg").string(), "4", "1", "first"},
                 {(folder / "pictures" / "b.jpg").string(), "3", "1", ""}};
    in.stage = stage;
    return in;
}

inline EncoderInit InitFor(const std::string& programFolder, int32_t encoderKind = 0) {
    EncoderInit init{1, IgnoreProgress, nullptr, encoderKind, {}};
    CopyField(init.programFolder, programFolder.c_str());
    return init;
}

inline std::string ReadFileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Polls until condition holds or a generous limit passes.
inline bool Eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

}  // namespace velora::testing
