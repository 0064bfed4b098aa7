/*
 * Tests the progress reader against fed pieces and the watcher against a file that grows while it
 * is watched. The reader cases show that a block only counts once its "progress" line is complete,
 * and that pieces may split lines anywhere. They also cover the cap at 100, line endings with
 * "\r", and junk lines that are ignored. The watcher tests check two things: each new percentage
 * is reported in rising order, ending at 100, and a missing file causes no call.
 */
#include "COMMON/CoreProgress.h"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <vector>

#include "COMMON/TestFolder_test_support.h"

namespace velora {
namespace {

// One reader scenario; each case uses a fresh reader, so no state carries over between cases.
struct ReaderCase {
    const char* name;
    std::vector<std::string> pieces;  // fed one after the other
    int percent;                      // after the last piece
    bool ended;
};

// In "a block split inside a line", the pieces join to frame 30 of 60, which gives 50.
TEST(CoreProgressReader, TakesABlockOnlyAtItsProgressLine) {
    const ReaderCase cases[] = {
        {"nothing yet", {}, -1, false},
        {"one block", {"frame=25\ntotal_frames=100\nprogress=continue\n"}, 25, false},
        {"a block without its progress line", {"frame=25\ntotal_frames=100\nprogress=continue\nframe=80\n"}, 25, false},
        {"a block split inside a line", {"frame=3", "0\ntotal_fr", "ames=60\nprogr", "ess=continue\n"}, 50, false},
        {"a line not yet ended", {"frame=60\ntotal_frames=60\nprogress=contin"}, -1, false},
        {"the end", {"frame=10\ntotal_frames=100\nprogress=continue\n", "frame=99\ntotal_frames=100\nprogress=end\n"}, 100, true},
        {"the end with fewer frames than due", {"frame=40\ntotal_frames=100\nprogress=end\n"}, 100, true},
        {"more frames than due", {"frame=130\ntotal_frames=100\nprogress=continue\n"}, 100, false},
        {"no frames due", {"frame=0\ntotal_frames=0\nprogress=continue\n"}, -1, false},
        {"line ends of another system", {"frame=1\r\ntotal_frames=4\r\nprogress=continue\r\n"}, 25, false},
        {"unknown keys and junk", {"fps=12.5\ngarbage\nframe=2\ntotal_frames=8\nspeed=1x\nprogress=continue\n"}, 25, false},
    };
    for (const ReaderCase& c : cases) {
        CoreProgressReader reader;
        for (const std::string& piece : c.pieces) reader.Feed(piece);
        EXPECT_EQ(reader.Percent(), c.percent) << c.name;
        EXPECT_EQ(reader.Ended(), c.ended) << c.name;
    }
}

// Only a change of the percentage counts: frame 1 of 200 is still 0 %, while frame 2 of 200 gives
// 1 %.
TEST(CoreProgressReader, SaysWhenThePercentageChanged) {
    CoreProgressReader reader;
    EXPECT_TRUE(reader.Feed("frame=0\ntotal_frames=200\nprogress=continue\n"));   // 0 %, the first reading
    EXPECT_FALSE(reader.Feed("frame=1\ntotal_frames=200\nprogress=continue\n"));  // still 0 %
    EXPECT_TRUE(reader.Feed("frame=2\ntotal_frames=200\nprogress=continue\n"));   // 1 %
    EXPECT_FALSE(reader.Feed("frame=3\ntotal_frames=200\nprogress=continue\n"));
    EXPECT_EQ(reader.Percent(), 1);
}

// The core appends to its report while the watcher reads it; the watcher must pass on each new
// reading in order and, at Finish, the last block written just before the core ended.
TEST(CoreProgressWatcher, ReportsEachNewPercentageAndTheLastBlock) {
    // The watcher starts before the file exists, which covers a report that appears late.
    const std::filesystem::path report = testing::FreshTestFolder("common") / "vcore.progress";
    std::mutex lock;
    std::vector<int> seen;
    CoreProgressWatcher watcher(report.string(), [&](int percent) {
        std::lock_guard guard(lock);
        seen.push_back(percent);
    });
    std::ofstream core(report);
    for (int frame = 0; frame <= 8; ++frame) {
        core << "frame=" << frame << "\ntotal_frames=8\nprogress=continue\n" << std::flush;
        // Let the watcher see some blocks one by one and others together.
        if (frame % 3 == 0)
            for (int wait = 0; wait < 500; ++wait) {
                {
                    std::lock_guard guard(lock);
                    // At frames 0, 3 and 6 the writer waits, up to 500 times 5 ms, until the
                    // watcher has reported 0, 37 or 75. This forces separate readings, while the
                    // other frames may arrive together.
                    if (!seen.empty() && seen.back() == frame * 100 / 8) break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
    }
    // The end block is written just before Finish, so only the final read can catch it.
    core << "frame=8\ntotal_frames=8\nprogress=end\n" << std::flush;
    watcher.Finish();

    std::lock_guard guard(lock);
    // The forced readings 0, 37 and 75, plus 100 at the end, make at least three calls.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    // Readings must rise strictly, because the watcher only reports changes.
    for (size_t k = 1; k < seen.size(); ++k) EXPECT_GT(seen[k], seen[k - 1]) << "reading " << k;
}

TEST(CoreProgressWatcher, ACoreThatReportsNothingCausesNoCall) {
    const std::filesystem::path folder = testing::FreshTestFolder("common");
    int calls = 0;
    // The file is never created, so no read ever gets any bytes.
    CoreProgressWatcher watcher((folder / "vcore.progress").string(), [&](int) { ++calls; });
    watcher.Finish();
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace velora
