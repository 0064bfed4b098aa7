/*
 * Checks BuildMakeJob, ParseFrameSize and AllocateSlideBlock, starting from the AVI family's
 * default choices shared with the worker tests. Each fixture test writes its pictures into a
 * folder of its own, so a missing picture is missing only because the test left it out. TearDown
 * releases whatever slide block the last build left on the job. Tests that build more than once
 * release the slides between builds, because each build zeroes the whole job and would lose the
 * earlier block's pointer without freeing it.
 */
#include "model/BuildMakeJob.h"

#include "model/AviDefaultInputs_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace velora {
namespace {

namespace fs = std::filesystem;

class BuildMakeJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the running test and emptied first, so files left by an
        // earlier run or by another test cannot satisfy the build's existence check.
        folder = fs::path(VELORA_TEST_TMP) / "job" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Zeroing the job gives TearDown a null slide pointer to release when a test never builds.
        job = {};
    }
    void TearDown() override { ReleaseSlides(job); }

    std::string Picture(const std::string& name) {
        const fs::path path = folder / name;
        // Only the file's existence is checked by the build, so any content will do.
        std::ofstream(path) << "not really a picture";
        return path.string();
    }

    // The AVI family's defaults with one slide of 5 s + 2 s.
    MakeJobInputs Inputs() {
        // The folder is passed with a trailing slash already, so the job's output path is expected
        // to equal it unchanged.
        MakeJobInputs in = testing::AviDefaultInputs((folder / "out").string() + "/");
        in.slides = {{Picture("a.jpg"), "5", "2", "first"}};
        return in;
    }

    fs::path folder;
    MakeJob job;
};

TEST_F(BuildMakeJobTest, FillsEveryFieldFromTheControls) {
    MakeJobInputs in = Inputs();
    in.musicPath = "/music/song.mp3";
    in.volume = 500;
    BuildResult result = BuildMakeJob(in, job);
    ASSERT_EQ(result.outcome, BuildOutcome::Built);
    ASSERT_NE(job.slides, nullptr);
    EXPECT_EQ(job.slideCount, 1);
    EXPECT_STREQ(job.slides[0].imagePath, in.slides[0].imageFile.c_str());
    EXPECT_STREQ(job.slides[0].subtitle, "first");
    EXPECT_EQ(job.videoBitrate, 1150);
    EXPECT_DOUBLE_EQ(job.frameRate, 23.97);
    EXPECT_STREQ(job.aspect, "4:3");
    EXPECT_EQ(job.width, 352);
    EXPECT_EQ(job.height, 240);
    EXPECT_DOUBLE_EQ(job.audioBitrate, 112);
    EXPECT_DOUBLE_EQ(job.sampleRate, 44100);
    // The Stereo entry has index 1, and the job's channel count is that index plus one.
    EXPECT_EQ(job.channels, 2);
    EXPECT_EQ(job.volume, 500);
    EXPECT_EQ(job.formatFamily, 1);
    EXPECT_STREQ(job.outputPath, in.outputFolder.c_str());
    EXPECT_STREQ(job.musicPath, "/music/song.mp3");
    // The author and comment fields are never set by the build, so they stay as the initial
    // zeroing of the job leaves them.
    EXPECT_STREQ(job.author, "");
    EXPECT_STREQ(job.comment, "");
}

TEST_F(BuildMakeJobTest, FramesAreTruncatedAndPreviewCountsAtItsOwnRate) {
    struct Case {
        const char* frameRate;
        const char* exposition;
        const char* transition;
        int stage;
        int expositionFrames;
        int transitionFrames;
    };
    // Frames are the whole seconds times the rate, cut toward zero. At 29.97, 5 s gives 149.85 and
    // 2 s gives 59.94, hence 149 and 59. Stage 2 counts at the chosen 23.97, so 239.7 and 71.91
    // become 239 and 71. Stage 3 is the preview and counts at 25, giving 125 and 50. "7s" reads as
    // 7, and 7 × 10 = 70; "x" reads as 0.
    const Case cases[] = {
        {"29.97", "5", "2", 0, 149, 59},  // 149.85 and 59.94, not rounded
        {"23.97", "10", "3", 2, 239, 71},
        {"15.00", "4", "0", 0, 60, 0},
        {"29.97", "5", "2", 3, 125, 50},  // the preview plays at 25 frames per second
        {"10.00", "7s", "x", 0, 70, 0},   // text after the number is ignored, no number is 0
    };
    for (const Case& c : cases) {
        MakeJobInputs in = Inputs();
        in.frameRate.text = c.frameRate;
        in.slides[0].exposition = c.exposition;
        in.slides[0].transition = c.transition;
        in.stage = c.stage;
        ASSERT_EQ(BuildMakeJob(in, job).outcome, BuildOutcome::Built);
        EXPECT_EQ(job.slides[0].expositionFrames, c.expositionFrames) << c.frameRate << " stage " << c.stage;
        EXPECT_EQ(job.slides[0].transitionFrames, c.transitionFrames) << c.frameRate << " stage " << c.stage;
        ReleaseSlides(job);
    }
}

TEST_F(BuildMakeJobTest, TotalSecondsSumsTheListsWholeSeconds) {
    MakeJobInputs in = Inputs();
    in.slides = {{Picture("a.jpg"), "5", "2", ""}, {Picture("b.jpg"), "3", "1", ""}};
    ASSERT_EQ(BuildMakeJob(in, job).outcome, BuildOutcome::Built);
    EXPECT_EQ(job.slideCount, 2);
    // The whole seconds are summed across both slides: 5 + 2 + 3 + 1 = 11.
    EXPECT_EQ(job.totalSeconds, 11);
}

TEST_F(BuildMakeJobTest, ChannelsAreTheListIndexPlusOne) {
    for (int index : {0, 1}) {
        MakeJobInputs in = Inputs();
        in.channels = {index, index ? "Stereo" : "Mono"};
        ASSERT_EQ(BuildMakeJob(in, job).outcome, BuildOutcome::Built);
        EXPECT_EQ(job.channels, index + 1);
        ReleaseSlides(job);
    }
}

TEST_F(BuildMakeJobTest, TextsAreCutToTheirFields) {
    MakeJobInputs in = Inputs();
    in.slides[0].subtitle = std::string(300, 's');
    in.aspect.text = std::string(400, 'a');
    in.videoCodec.text = std::string(2000, 'v');
    // The Windows Media family has no replacement codec names, so the long video codec text
    // reaches the job as it is, apart from the cut.
    in.formatFamily = 2;
    ASSERT_EQ(BuildMakeJob(in, job).outcome, BuildOutcome::Built);
    // The expected lengths, 255 bytes for the subtitle and aspect and 1024 for the codec, are each
    // field's room for text.
    EXPECT_EQ(std::string(job.slides[0].subtitle), std::string(255, 's'));
    EXPECT_EQ(std::string(job.aspect), std::string(255, 'a'));
    EXPECT_EQ(std::string(job.videoCodec), std::string(1024, 'v'));
    ReleaseSlides(job);

    // 200 two-byte letters are 400 bytes: the cut falls between letters, never inside one.
    std::string letters;
    for (int k = 0; k < 200; ++k) letters += "\xC3\xA9";
    in.slides[0].subtitle = letters;
    ASSERT_EQ(BuildMakeJob(in, job).outcome, BuildOutcome::Built);
    // A cut at 255 bytes would split the 128th letter, so the expectation is 254 bytes, which is
    // 127 whole letters.
    EXPECT_EQ(std::string(job.slides[0].subtitle), letters.substr(0, 254));
}

TEST_F(BuildMakeJobTest, EachSlidesTransitionNameTravelsAndTheCycleLeavesItEmpty) {
    MakeJobInputs in = Inputs();
    const std::string picture = in.slides[0].imageFile;
    // Empty, "Cycle" and "CYCLE" all mean the cycle and leave the slide's name empty, so the cycle
    // test ignores letter case. Any other name, including one the program does not list, is copied
    // as it stands.
    in.slides = {{picture, "5", "2", "", ""},        {picture, "5", "2", "", "Cycle"}, {picture, "5", "2", "", "CYCLE"},
                 {picture, "5", "2", "", "Dissolve"}, {picture, "5", "2", "", "My own"}};
    ASSERT_EQ(BuildMakeJob(in, job).outcome, BuildOutcome::Built);
    const char* const expected[] = {"", "", "", "Dissolve", "My own"};
    for (int k = 0; k < 5; ++k) EXPECT_STREQ(job.slides[k].transitionName, expected[k]) << k;
}

TEST_F(BuildMakeJobTest, MissingPictureStopsAtTheFirstInListOrder) {
    MakeJobInputs in = Inputs();
    const std::string second = (folder / "deleted.jpg").string();
    const std::string third = (folder / "also-missing.jpg").string();
    // The second and third pictures are never written. The build stops at the second, so the third
    // is never reported.
    in.slides = {{Picture("a.jpg"), "5", "2", ""}, {second, "5", "2", ""}, {third, "5", "2", ""}};
    BuildResult result = BuildMakeJob(in, job);
    EXPECT_EQ(result.outcome, BuildOutcome::Failed);
    EXPECT_EQ(result.failureMessage, second + " not exist!");
    EXPECT_EQ(result.failureCaption, "Error");
    // After the failure the job carries neither a slide block nor a slide count.
    EXPECT_EQ(job.slides, nullptr);
    EXPECT_EQ(job.slideCount, 0);
}

TEST_F(BuildMakeJobTest, EmptyListLeavesTheJobAlone) {
    MakeJobInputs in = Inputs();
    in.slides.clear();
    // The build returns before zeroing the job when the list is empty, so this marker value must
    // survive.
    job.totalSeconds = 42;
    EXPECT_EQ(BuildMakeJob(in, job).outcome, BuildOutcome::NothingToDo);
    EXPECT_EQ(job.totalSeconds, 42);
    EXPECT_EQ(job.slides, nullptr);
}

TEST_F(BuildMakeJobTest, OutputFolderAlwaysEndsInASeparator) {
    MakeJobInputs in = Inputs();
    in.outputFolder = "/videos";
    ASSERT_EQ(BuildMakeJob(in, job).outcome, BuildOutcome::Built);
    EXPECT_STREQ(job.outputPath, "/videos/");
}

TEST_F(BuildMakeJobTest, CodecNamesAndVariantPerFamily) {
    struct Case {
        int family;
        OptionChoice video;
        OptionChoice audio;
        int variant;
        const char* videoCodec;
        const char* audioCodec;
    };
    // Traced through the family table. AVI, Flash and QuickTime take the video entry as the
    // variant, for example msmpeg4 at entry 2 gives 2. Windows Media and Disc keep the zeroed
    // variant 0. The MP4 player gives 5 for entries 0 and 2 and 3 for entry 1. iPod, PSP and phone
    // have fixed variants 7, 1 and 0. Only listed entries are renamed, so mpeg4 at entry 1 stays
    // mpeg4, while Flash renames any audio entry to libmp3lame.
    const Case cases[] = {
        {1, {0, "xvid"}, {0, "mp3"}, 0, "libxvid", "libmp3lame"},
        {1, {2, "msmpeg4"}, {2, "pcm_s16le"}, 2, "msmpeg4", "pcm_s16le"},
        {2, {1, "wmv1"}, {0, "wmav2"}, 0, "wmv1", "wmav2"},
        {3, {5, "ntsc-dvd"}, {0, "ac3"}, 0, "ntsc-dvd", "ac3"},
        {4, {0, "h264"}, {0, "aac"}, 7, "libx264", "libfaac"},
        {4, {1, "mpeg4"}, {0, "aac"}, 7, "mpeg4", "libfaac"},
        {5, {0, "h264"}, {1, "mp3"}, 5, "libx264", "libmp3lame"},
        {5, {1, "xvid"}, {2, "mp2"}, 3, "libxvid", "mp2"},
        {5, {2, "mpeg4"}, {0, "aac"}, 5, "mpeg4", "libfaac"},
        {6, {0, "swf"}, {0, "mp3"}, 0, "swf", "libmp3lame"},
        {6, {1, "flv"}, {0, "mp3"}, 1, "flv", "libmp3lame"},
        {7, {0, "xvid"}, {0, "aac"}, 0, "libxvid", "libfaac"},
        {7, {1, "divx"}, {1, "pcm_alaw"}, 1, "divx", "pcm_alaw"},
        {7, {2, "h264"}, {3, "pcm_s16be"}, 2, "libx264", "pcm_s16be"},
        {8, {0, "h264"}, {0, "aac"}, 1, "libx264", "libfaac"},
        {8, {1, "mpeg4"}, {0, "aac"}, 1, "mpeg4", "libfaac"},
        {9, {0, "mpeg4"}, {0, "aac"}, 0, "mpeg4", "libfaac"},
        {9, {1, "h263"}, {1, "amr_nb"}, 0, "h263", "libamr_nb"},
    };
    for (const Case& c : cases) {
        MakeJobInputs in = Inputs();
        in.formatFamily = c.family;
        in.videoCodec = c.video;
        in.audioCodec = c.audio;
        ASSERT_EQ(BuildMakeJob(in, job).outcome, BuildOutcome::Built);
        EXPECT_EQ(job.variant, c.variant) << "family " << c.family << " " << c.video.text;
        EXPECT_STREQ(job.videoCodec, c.videoCodec) << "family " << c.family;
        EXPECT_STREQ(job.audioCodec, c.audioCodec) << "family " << c.family;
        ReleaseSlides(job);
    }
}

TEST_F(BuildMakeJobTest, PreviewKeepsTheListTexts) {
    MakeJobInputs in = Inputs();
    in.formatFamily = 4;
    in.videoCodec = {0, "h264"};
    in.audioCodec = {0, "aac"};
    in.stage = 3;
    ASSERT_EQ(BuildMakeJob(in, job).outcome, BuildOutcome::Built);
    // The preview build returns before the codec substitution, so the variant stays at the zeroed
    // 0 and the list texts are kept.
    EXPECT_EQ(job.variant, 0);
    EXPECT_STREQ(job.videoCodec, "h264");
    EXPECT_STREQ(job.audioCodec, "aac");
}

TEST(ParseFrameSize, ReadsEveryListFormAndSurvivesOthers) {
    struct Case {
        const char* text;
        int width;
        int height;
    };
    // Only a capital X is looked for, so "640x480" yields nothing. For "X" there is nothing before
    // or after the X. For "640 X" the width is read but the text ends before the height's
    // position. The " 96 X 72" case expects the leading blank not to stop the width.
    const Case cases[] = {
        {"1280 X 720", 1280, 720}, {" 96 X 72", 96, 72}, {" 80 X 60", 80, 60}, {"1920 X 1080", 1920, 1080},
        {"640x480", 0, 0},         {"", 0, 0},           {"X", 0, 0},         {"640 X", 640, 0},
    };
    for (const Case& c : cases) {
        FrameSize size = ParseFrameSize(c.text);
        EXPECT_EQ(size.width, c.width) << '"' << c.text << '"';
        EXPECT_EQ(size.height, c.height) << '"' << c.text << '"';
    }
}

TEST(AllocateSlideBlock, RefusesASizeThatOverflows) {
    // Both counts make rows times record size overflow, so the check refuses them before calloc is
    // asked.
    EXPECT_EQ(AllocateSlideBlock(SIZE_MAX / sizeof(SlideRecord) + 1), nullptr);
    EXPECT_EQ(AllocateSlideBlock(SIZE_MAX), nullptr);
    SlideRecord* block = AllocateSlideBlock(3);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[2].expositionFrames, 0);
    EXPECT_EQ(block[2].imagePath[0], '\0');
    // The block comes from calloc, so it is released with free.
    std::free(block);
}

}  // namespace
}  // namespace velora
