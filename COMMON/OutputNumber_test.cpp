/*
 * Tests drawing output numbers in a fresh folder for each test. A fixed clock makes each draw
 * repeatable. A test can therefore draw once, create the file that number would name, then draw
 * again with the same seed and see the draw step past it. KeepOrRedraw is checked with a number
 * chosen by hand.
 */
#include "COMMON/OutputNumber.h"

#include <gtest/gtest.h>

#include "COMMON/TestFolder_test_support.h"

namespace velora {
namespace {

using testing::FreshTestFolder;
using testing::Touch;

// The outputPath ends in a slash because OutputNumberTaken appends the number straight to it. The
// family and variant go to OutputExtension, which picks the extension that is checked.
MakeJob JobIn(const std::filesystem::path& folder, int family, int variant) {
    MakeJob job{};
    CopyField(job.outputPath, (folder.string() + "/").c_str());
    job.formatFamily = family;
    job.variant = variant;
    return job;
}

// The clock always returns seconds. Two draws made with the same value seed the generator alike
// and start from the same number.
OutputNumberDraw At(long long seconds) {
    return OutputNumberDraw([seconds] { return seconds; });
}

TEST(OutputNumberDraw, SameSecondGivesTheSameNumberInRange) {
    const auto folder = FreshTestFolder("common");
    const MakeJob job = JobIn(folder, 1, 0);
    for (long long second : {0LL, 1LL, 1700000000LL, 1700000001LL}) {
        const int number = At(second).DrawSeeded(job);
        EXPECT_GE(number, 0);
        EXPECT_LE(number, kLargestOutputNumber);
        EXPECT_EQ(At(second).DrawSeeded(job), number);
    }
    // These two neighbouring seeds must give different first numbers; the test claims this only
    // for this pair.
    EXPECT_NE(At(1700000000).DrawSeeded(job), At(1700000001).DrawSeeded(job));
}

TEST(OutputNumberDraw, NeverNamesAnExistingVideoOrPage) {
    const auto folder = FreshTestFolder("common");
    struct Case {
        int family;
        int variant;
        const char* takenSuffix;
    };
    const Case cases[] = {{1, 0, ".avi"}, {6, 1, ".flv"}, {6, 0, "-player.html"}, {9, 0, ".3gp"}};
    for (const Case& c : cases) {
        const MakeJob job = JobIn(folder, c.family, c.variant);
        const int first = At(1700000000).DrawSeeded(job);
        const std::filesystem::path earlier = folder / (std::to_string(first) + c.takenSuffix);
        Touch(earlier);
        // This draw starts at the same number as the first one, finds it taken by the file just
        // touched, and must move on through the random tries or the walk.
        const int second = At(1700000000).DrawSeeded(job);
        EXPECT_NE(second, first) << c.takenSuffix;
        EXPECT_FALSE(OutputNumberTaken(job, second));
        std::filesystem::remove(earlier);
    }
}

TEST(OutputNumberDraw, AnotherFamilysFileDoesNotTakeTheNumber) {
    const auto folder = FreshTestFolder("common");
    const MakeJob avi = JobIn(folder, 1, 0);
    const int number = At(42).DrawSeeded(avi);
    // Only the job's own extension, and for Flash its page, can take a number. An .mp4 file with
    // the same number therefore leaves the draw unchanged.
    Touch(folder / (std::to_string(number) + ".mp4"));
    EXPECT_EQ(At(42).DrawSeeded(avi), number);
}

TEST(OutputNumberDraw, KeepsAFreeNumberAndReplacesATakenOne) {
    const auto folder = FreshTestFolder("common");
    const MakeJob job = JobIn(folder, 3, 0);
    OutputNumberDraw draw = At(7);
    // 123.mpg does not exist yet, so 123 is kept without drawing. KeepOrRedraw never reads the
    // clock, so the replacement comes from the generator's default seed.
    EXPECT_EQ(draw.KeepOrRedraw(job, 123), 123);
    Touch(folder / "123.mpg");
    const int replaced = draw.KeepOrRedraw(job, 123);
    EXPECT_NE(replaced, 123);
    EXPECT_FALSE(OutputNumberTaken(job, replaced));
}

}  // namespace
}  // namespace velora
