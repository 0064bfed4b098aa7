// The core's own account of how far a run has got, for a program that waits for it: after
// "-progress <file>" (or "-progress pipe:<fd>") it writes blocks of key=value lines, FFmpeg
// style, each block ending in its "progress" line:
//
//   frame=120
//   total_frames=500
//   progress=continue
//
// One block when the frames start, one whenever another thousandth of the frames is done, and
// a last one with "progress=end" once the output file is complete. A run that fails writes no
// end block. Each block goes out in one write, so a reader never sees half a block unless it
// reads while the write is under way; a reader takes a block only at its "progress" line.
#pragma once

#include <cstdint>
#include <string>

namespace vcore {

class ProgressReport {
public:
    // An empty target reports nothing. Throws vcore::Error when the target cannot be opened.
    explicit ProgressReport(const std::string& target);
    ~ProgressReport();
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    // done of total frames have been encoded; written when the thousandths changed.
    void Frames(int64_t done, int64_t total);
    // The output is complete: done frames of total, "progress=end".
    void End(int64_t done, int64_t total);

private:
    void Write(int64_t done, int64_t total, const char* state);

    int fd_ = -1;
    bool ownsFd_ = false;
    int64_t lastShare_ = -1;
};

}  // namespace vcore
