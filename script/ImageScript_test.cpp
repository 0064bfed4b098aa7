/*
 * Tests the builder of the image-preparation script and the writer that readies the work folder
 * for it. One test compares a whole three-slide script with a fixed text. Others pick single rows
 * out with LinesStartingWith to check the frame-size rows, double quotes in paths and "%" in
 * paths. The fixture gives each test its own folder under VELORA_TEST_TMP, emptied before and
 * after the test. Against that folder, WriteImageScript is checked as it creates, empties or
 * refuses a work folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/WorkFolder.h"
#include "script/ScriptBuilders.h"
#include "script/ScriptJobs_test_support.h"
#include "script/ScriptWriters.h"

namespace velora {
namespace {

namespace fs = std::filesystem;
using testing::LinesStartingWith;
using testing::SplitLines;
using testing::TestJob;

// Three slides: the first picture twice, then the others; frames 0 to 3. Two lines of
// SafeSizeKB end with a blank.
const char* const kThreeSlideScript = R"SCRIPT(LoadPlugin("/opt/velora/zoom.dll")
SFH = 462
SFW = 576
SfAH = mlif(462)
SfAW = mlif(576)
SfPA = 1.0/1
bgname ="/opt/velora/bg.jpg"
SafebH = 576
SafebW = 720
rate = 25
bgname = LanczosResize(imagesource(bgname,1,1,rate),SafeBW,safeBH)
fgname="/pics/first picture.jpg"
fgname = SfSize(imagesource(fgname,1,1,pixel_type="RGB32",rate),SFW,SFH,SfPA)
imgout = AddBack(fgname,bgname,1)
fgname = nop()
imgout = imgout + imgout
fgname="/pics/2.jpg"
fgname = SfSize(imagesource(fgname,1,1,pixel_type="RGB32",rate),SFW,SFH,SfPA)
imgout = imgout + AddBack(fgname,bgname,1)
fgname = nop()
fgname="/pics/3.png"
fgname = SfSize(imagesource(fgname,1,1,pixel_type="RGB32",rate),SFW,SFH,SfPA)
imgout = imgout + AddBack(fgname,bgname,1)
fgname = nop()
function SfSize(image, int SFW, int SFH, float PA)
{
a = image
w= Width(a)
h= Height(a)
h = (w > SFW) ? h * SFW/float(w) : h
w = (w > SFW) ? SFW : w
w = (h > SFH) ? w * SFH/float(h) : w
h = (h > SFH) ? SFH : h
w = (w/PA < 1) ? 1 : round(w/PA)
h = (h < 1) ? 1 : round(h)
return ((Width(a) != w) || (Height(a) != h)) ? a.LanczosResize(w, h) : a
}
function mlif (val mfour)
{
return (int(mfour/4))*4
}
function AddBack(clip imagef, clip imageb, int dur)
{
b = imageB
f = imageF
x = (width(b)/2)-(width(f)/2)
y = (height(b)/2)-(height(f)/2)
c= overlay(b,f,x,y,mask=showalpha(f.converttorgb32()), mode="blend")
return c
}
imgout = imgout.converttoyv12()
imgout.ImageWriter("/out/velora/velora",0,3,"ebmp")
function AddAlphaBack(clip imagef, clip imageb)
{
b = imageB
f = imageF
x = (width(b)/2)-(width(f)/2)
y = (height(b)/2)-(height(f)/2)
c = Layer(b,f,"add",255,x,y)#,0,use_chroma=true)
return c
}
function SafeSizeKB(image, int SFW, int SFH)
{
a = image 
w= Width(a)
h= Height(a)
h = (w > SFW) ? mlif(h * SFW/float(w)) : h
w = (w > SFW) ? SFW : w 
w = (h > SFH) ? mlif(w * SFH/float(h)) : w
h = (h > SFH) ? SFH : h
return ((Width(a) != w) || (Height(a) != h)) ? a.LanczosResize(mlif(w), mlif(h)) : a
}
)SCRIPT";

TEST(ImageScript, ThreeSlidesMatchEveryByte) {
    // Three pictures give frames 0 to 3, since the first is written twice, so the ImageWriter row
    // ends at frame 3.
    const TestJob three({{"/pics/first picture.jpg", 125, 50, ""}, {"/pics/2.jpg", 125, 50, ""}, {"/pics/3.png", 125, 50, ""}});
    const std::string script = BuildImageScript(*three.job, "/opt/velora/", "/out/velora");
    const auto actual = SplitLines(script);
    const auto expected = SplitLines(kThreeSlideScript);
    // Lines are compared up to the shorter count first, so a mismatch reports the first differing
    // line by its 1-based number. The whole-string check after it catches extra or missing lines
    // and a difference in the last line end.
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "line " << i + 1;
    EXPECT_EQ(script, kThreeSlideScript);
}

// The frame is the video's own, or the preview's: its size and pixel shape enter the rows that
// set the picture area, the pixel shape and the background's size.
TEST(ImageScript, TheVideosFrameEntersTheAreaAndBackgroundRows) {
    // One frame setting of the job, with the seven rows it must produce in the order
    // BuildImageScript writes them.
    struct FrameCase {
        const char* name;
        int family;
        const char* codec;
        int width, height;
        const char* aspect;
        int preview;
        std::vector<std::string> rows;
    };
    // SafebW and SafebH are the canvas size: the previewed HD job is drawn on 1280 x 720, not on
    // 1920 x 1080. Only the PAL 16:9 case has a pixel shape other than 1.0/1.
    const FrameCase cases[] = {
        {"HD", 5, "libx264", 1920, 1080, "16:9", 0,
         {"SFH = 866", "SFW = 1536", "SfAH = mlif(866)", "SfAW = mlif(1536)", "SfPA = 1.0/1", "SafebH = 1080",
          "SafebW = 1920"}},
        {"PAL DVD at 16:9", 3, "pal-dvd", 720, 576, "16:9", 0,
         {"SFH = 462", "SFW = 819", "SfAH = mlif(462)", "SfAW = mlif(819)", "SfPA = 64.0/45", "SafebH = 576",
          "SafebW = 720"}},
        {"HD previewed", 5, "h264", 1920, 1080, "16:9", 1,
         {"SFH = 578", "SFW = 1024", "SfAH = mlif(578)", "SfAW = mlif(1024)", "SfPA = 1.0/1", "SafebH = 720",
          "SafebW = 1280"}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestJob job({{"/pics/1.jpg", 125, 50, ""}});
        job.job->formatFamily = c.family;
        CopyField(job.job->videoCodec, c.codec);
        job.job->width = c.width;
        job.job->height = c.height;
        CopyField(job.job->aspect, c.aspect);
        job.job->preview = c.preview;
        const auto lines = SplitLines(BuildImageScript(*job.job, "/opt/velora/", "/out/velora"));
        // At least ten lines are needed before rows 2 to 9 are taken, so the iterator sums below
        // stay inside the vector.
        ASSERT_GT(lines.size(), 9u);
        // Rows 2 to 9, less the background's name: the frame's rows, in the order written.
        std::vector<std::string> rows(lines.begin() + 1, lines.begin() + 9);
        rows.erase(rows.begin() + 5);
        EXPECT_EQ(rows, c.rows);
    }
}

// With one slide, the loop over further slides writes nothing. The ImageWriter row ends at frame
// 1, so frames 0 and 1 both hold the one picture.
TEST(ImageScript, OneSlideWritesTwoFramesOfTheOnePicture) {
    const TestJob one({{"/pics/only.jpg", 125, 50, ""}});
    const std::string script = BuildImageScript(*one.job, "/opt/velora/", "/out/velora");
    EXPECT_EQ(LinesStartingWith(script, "fgname=\""), std::vector<std::string>{"fgname=\"/pics/only.jpg\""});
    EXPECT_TRUE(LinesStartingWith(script, "imgout = imgout + AddBack").empty());
    EXPECT_EQ(LinesStartingWith(script, "imgout.ImageWriter("),
              std::vector<std::string>{"imgout.ImageWriter(\"/out/velora/velora\",0,1,\"ebmp\")"});
}

TEST(ImageScript, QuotesInPathsStayInsideTheirStrings) {
    const TestJob quoted({{"/pics/\"best\" 1.jpg", 125, 50, ""}});
    const std::string script = BuildImageScript(*quoted.job, "/opt/\"v\"/", "/out/a\"b/velora");
    // A double quote in a path closes the script string, appends chr(34) and opens the string
    // again, so the text stays one string expression.
    EXPECT_EQ(LinesStartingWith(script, "fgname=\"")[0], "fgname=\"/pics/\" + chr(34) + \"best\" + chr(34) + \" 1.jpg\"");
    EXPECT_EQ(LinesStartingWith(script, "LoadPlugin(")[0], "LoadPlugin(\"/opt/\" + chr(34) + \"v\" + chr(34) + \"/zoom.dll\")");
    EXPECT_EQ(LinesStartingWith(script, "bgname =\"")[0], "bgname =\"/opt/\" + chr(34) + \"v\" + chr(34) + \"/bg.jpg\"");
    EXPECT_EQ(LinesStartingWith(script, "imgout.ImageWriter(")[0],
              "imgout.ImageWriter(\"/out/a\" + chr(34) + \"b/velora/velora\",0,1,\"ebmp\")");
}

TEST(ImageScript, PercentInTheWorkFolderStillNamesTheSameFrameFiles) {
    // A "%" makes the writer's name a printf pattern, so the folder's own "%" is doubled and
    // the frame number becomes part of the pattern.
    const TestJob one({{"/pics/100%.jpg", 125, 50, ""}});
    const std::string script = BuildImageScript(*one.job, "/opt/100%/", "/out/100% fun/velora");
    // The background's folder goes through the printf-pattern doubling because imagesource reads
    // it. The LoadPlugin row below gets the folder with only quote handling, so its "%" stays
    // single.
    EXPECT_EQ(LinesStartingWith(script, "bgname =\"")[0], "bgname =\"/opt/100%%/bg.jpg\"");
    EXPECT_EQ(LinesStartingWith(script, "LoadPlugin(")[0], "LoadPlugin(\"/opt/100%/zoom.dll\")");
    // A work folder holding "%" makes WriterStem double the folder's "%" and append %06d, so the
    // writer still produces velora000000.ebmp-style names in that folder.
    EXPECT_EQ(LinesStartingWith(script, "imgout.ImageWriter(")[0],
              "imgout.ImageWriter(\"/out/100%% fun/velora/velora%06d\",0,1,\"ebmp\")");
    // Pictures are read by imagesource, which reads a name with "%" as a pattern too.
    EXPECT_EQ(LinesStartingWith(script, "fgname=\"")[0], "fgname=\"/pics/100%%.jpg\"");
}

class ImageScriptWriter : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the running test, so tests never share files. It is removed
        // first in case an earlier run left it behind.
        root_ = fs::path(VELORA_TEST_TMP) / ("image-writer-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // The trailing separator matters: WriteImageScript appends "velora" straight onto the output
    // path, with no separator of its own.
    std::string OutputFolder() const { return (root_ / "out").string() + "/"; }
    fs::path WorkFolder() const { return root_ / "out" / "velora"; }

    static std::string ReadFile(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The job is kept in job_ so that a test can rebuild the same script afterwards and compare it
    // with the written file.
    int Write(std::string& workFolder, std::string& error) {
        job_ = std::make_unique<TestJob>(std::vector<testing::SlidePlan>{{"/pics/1.jpg", 125, 50, ""}, {"/pics/2.jpg", 125, 50, ""}},
                                         25.0, "", OutputFolder());
        return WriteImageScript(*job_->job, "/opt/velora/", workFolder, &error);
    }

    fs::path root_;
    std::unique_ptr<TestJob> job_;
};

TEST_F(ImageScriptWriter, CreatesTheWorkFolderWithEveryParentAndWritesTheScript) {
    std::string workFolder, error;
    ASSERT_EQ(Write(workFolder, error), 1);
    EXPECT_EQ(workFolder, WorkFolder().string());
    EXPECT_TRUE(error.empty());
    // A successful write leaves the marker by which the platform code recognises a work folder as
    // one that Velora made.
    EXPECT_TRUE(platform::IsWorkFolder(workFolder));
    EXPECT_EQ(ReadFile(WorkFolder() / "velora.avs"), BuildImageScript(*job_->job, "/opt/velora/", workFolder));
}

// After a first write adds the marker, a second write may empty the folder of leftover frames,
// subfolders and an old script, leaving only the marker and the new velora.avs.
TEST_F(ImageScriptWriter, LeftoverWorkFolderIsEmptiedBeforeTheNewScript) {
    std::string workFolder, error;
    ASSERT_EQ(Write(workFolder, error), 1);
    fs::create_directories(WorkFolder() / "sub" / "deeper");
    std::ofstream(WorkFolder() / "velora000001.ebmp") << "old frame";
    std::ofstream(WorkFolder() / "sub" / "deeper" / "old.txt") << "old";
    std::ofstream(WorkFolder() / "velora.avs") << "old script";

    ASSERT_EQ(Write(workFolder, error), 1);
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(WorkFolder())) entries.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so the names are sorted before the comparison.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{platform::kWorkFolderMarker, "velora.avs"}));
    EXPECT_EQ(ReadFile(WorkFolder() / "velora.avs"), BuildImageScript(*job_->job, "/opt/velora/", workFolder));
}

// This folder has no marker, so it counts as not ours. The write returns 0 with an error naming
// the folder, leaves every file as it was and adds no marker.
TEST_F(ImageScriptWriter, UsersOwnVeloraFolderIsNeverTouched) {
    fs::create_directories(WorkFolder() / "2019 holiday");
    std::ofstream(WorkFolder() / "2019 holiday" / "show.mp4") << "precious";
    std::ofstream(WorkFolder() / "velora.avs") << "the user's own script";

    std::string workFolder, error;
    EXPECT_EQ(Write(workFolder, error), 0);
    EXPECT_NE(error.find(WorkFolder().string()), std::string::npos) << error;
    EXPECT_EQ(ReadFile(WorkFolder() / "2019 holiday" / "show.mp4"), "precious");
    EXPECT_EQ(ReadFile(WorkFolder() / "velora.avs"), "the user's own script");
    EXPECT_FALSE(fs::exists(WorkFolder() / platform::kWorkFolderMarker));
}

// A plain file at the work folder's path also makes the write fail, with an error, and leaves the
// file's content unchanged.
TEST_F(ImageScriptWriter, AFileNamedVeloraIsNotReplaced) {
    fs::create_directories(root_ / "out");
    std::ofstream(WorkFolder()) << "a file of the user's";
    std::string workFolder, error;
    EXPECT_EQ(Write(workFolder, error), 0);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(WorkFolder()), "a file of the user's");
}

// A file where the output folder should be means the work folder cannot be created below it, so
// the write returns 0 and creates nothing.
TEST_F(ImageScriptWriter, FolderThatCannotBeCreatedGivesZero) {
    // The output "folder" is a file, so nothing can be created below it.
    std::ofstream(root_ / "out") << "not a folder";
    std::string workFolder, error;
    EXPECT_EQ(Write(workFolder, error), 0);
    EXPECT_FALSE(fs::exists(WorkFolder()));
}

}  // namespace
}  // namespace velora
