#include "COMMON/OutputArguments.h"

#include <gtest/gtest.h>

#include "COMMON/TestFolder_test_support.h"

namespace velora {
namespace {

using testing::FreshTestFolder;

// The trailing "/" puts the number inside the folder; width and height are only used by the Flash
// page.
MakeJob OutputJob(const std::string& folder, int family, int variant, const char* videoCodec) {
    MakeJob job{};
    CopyField(job.outputPath, (folder + "/").c_str());
    job.formatFamily = family;
    job.variant = variant;
    CopyField(job.videoCodec, videoCodec);
    job.width = 320;
    job.height = 240;
    return job;
}

// Arguments start as "x" to show that text is appended, not replaced.
TEST(AppendOutputArguments, NamesTheFileAfterTheNumberAndCompletesOutputPath) {
    const std::string folder = FreshTestFolder("common").string();
    struct Case {
        int family;
        int variant;
        const char* videoCodec;
        const char* extension;
    };
    // One case per family, 1 to 9, each with a variant and codec that have an extension.
    const Case cases[] = {
        {1, 0, "libxvid", ".avi"}, {2, 0, "msmpeg4v2", ".asf"}, {3, 0, "pal-dvd", ".mpg"},
        {4, 7, "mpeg4", ".mp4"},   {5, 3, "libxvid", ".avi"},   {6, 1, "flv", ".flv"},
        {7, 0, "libxvid", ".mov"}, {8, 1, "mpeg4", ".mp4"},     {9, 0, "mpeg4", ".3gp"},
    };
    for (const Case& c : cases) {
        MakeJob job = OutputJob(folder, c.family, c.variant, c.videoCodec);
        std::string arguments = "x";
        ASSERT_EQ(AppendOutputArguments(arguments, job, 4711, "/opt/velora/"), 1) << "family " << c.family;
        const std::string file = folder + "/4711" + c.extension;
        EXPECT_EQ(arguments, "x -y \"" + file + "\"");
        EXPECT_EQ(std::string(job.outputPath), file);
    }
}

// The page "77-player.html" must exist and point at "77.swf", and outputPath must end with the
// same file.
TEST(AppendOutputArguments, FlashWritesItsPageBeforehand) {
    const auto folder = FreshTestFolder("common");
    MakeJob job = OutputJob(folder.string(), 6, 0, "swf");
    std::string arguments;
    ASSERT_EQ(AppendOutputArguments(arguments, job, 77, "/opt/velora/"), 1);
    EXPECT_TRUE(std::filesystem::exists(folder / "77-player.html"));
    EXPECT_NE(testing::ReadText(folder / "77-player.html").find("file=" + (folder / "77.swf").string()),
              std::string::npos);
    EXPECT_EQ(std::string(job.outputPath), (folder / "77.swf").string());
}

TEST(AppendOutputArguments, FailsWithoutAnOutputFile) {
    const std::string folder = FreshTestFolder("common").string();
    struct Case {
        std::string folder;
        int family;
        int variant;
    };
    // Three ways to fail: Flash variant 2 has no extension; a missing folder makes the page
    // unwritable; family 10 is unknown.
    const Case cases[] = {
        {folder, 6, 2},               // Flash has no third variant
        {folder + "/missing", 6, 1},  // the page cannot be created
        {folder, 10, 0},
    };
    for (const Case& c : cases) {
        MakeJob job = OutputJob(c.folder, c.family, c.variant, "flv");
        std::string arguments;
        // Each case fails only after the number has been written into outputPath.
        EXPECT_EQ(AppendOutputArguments(arguments, job, 77, "/opt/velora/"), 0) << c.folder << " " << c.family;
        // The number is there, the extension is not.
        EXPECT_EQ(std::string(job.outputPath), c.folder + "/77");
    }
}

TEST(AppendOutputArguments, QuotesAFolderWithADoubleQuote) {
    const auto folder = FreshTestFolder("common") / "say \"hi\"";
    std::filesystem::create_directories(folder);
    MakeJob job = OutputJob(folder.string(), 1, 0, "libxvid");
    std::string arguments;
    ASSERT_EQ(AppendOutputArguments(arguments, job, 5, "/opt/velora/"), 1);
    // The expected text shows each inner double quote preceded by a backslash, with the whole path
    // wrapped in quotes.
    const std::string expected = folder.parent_path().string() + "/say \\\"hi\\\"/5.avi";
    EXPECT_EQ(arguments, " -y \"" + expected + "\"");
}

}  // namespace
}  // namespace velora
