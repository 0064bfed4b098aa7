/*
 * Checks that the debug log empties on open, writes its text unchanged and flushed, ignores null,
 * and reopens in the same folder after a close.
 */
#include "COMMON/DebugLog.h"

#include <gtest/gtest.h>

#include "COMMON/TestFolder_test_support.h"

namespace velora {
namespace {

using testing::FreshTestFolder;
using testing::ReadText;

TEST(DebugLog, WritesTextsUnchangedAndFlushedAndEmptiesOnOpen) {
    const auto folder = FreshTestFolder("common");
    const std::string prefix = folder.string() + "/";
    {
        // Old content gives the truncation on open something to remove.
        std::ofstream(folder / "velora.dbg") << "from the last run";
    }
    ASSERT_TRUE(DebugLogOpen(prefix));
    EXPECT_EQ(ReadText(folder / "velora.dbg"), "");
    // Format directives must appear as plain text; if they were read as a format, this write would
    // misbehave.
    DebugLogWrite("100%s %n %d");
    DebugLogWrite(nullptr);
    DebugLogWrite(std::string(" second"));
    // Flushed: readable while the log is still open.
    EXPECT_EQ(ReadText(folder / "velora.dbg"), "100%s %n %d second");
    DebugLogClose();
}

TEST(DebugLog, WriteAfterCloseReopensInTheSameFolder) {
    const auto folder = FreshTestFolder("common");
    ASSERT_TRUE(DebugLogOpen(folder.string() + "/"));
    DebugLogWrite("one");
    DebugLogClose();
    DebugLogWrite("two");
    // The reopen truncates, so "one" is gone and only "two" remains.
    EXPECT_EQ(ReadText(folder / "velora.dbg"), "two");
    DebugLogClose();
}

}  // namespace
}  // namespace velora
