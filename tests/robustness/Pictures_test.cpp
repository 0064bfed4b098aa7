// Pictures as cameras, phones and downloads make them, and names as users give them. The
// program may refuse a picture, but then it names the picture and says why; whatever it shows,
// it shows without crashing, hanging or eating memory.
#include <fstream>

#include "PngWriter.h"
#include "RobustRun.h"

namespace robust {
namespace {

struct PictureCase {
    const char* label;
    const char* file;
    const char* make;  // shell command run in the test folder; writes `file`
    bool shown;        // false: refused, with a message naming the picture
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.label; }

const PictureCase kPictureCases[] = {
    {"truncated JPEG", "cut.jpg",
     "ffmpeg -v error -f lavfi -i testsrc2=s=320x240 -frames:v 1 -q:v 2 full.jpg && head -c 4000 full.jpg > cut.jpg",
     true},
    {"zero-byte file", "empty.jpg", ": > empty.jpg", false},
    {"text file named .jpg", "notes.jpg", "printf 'Shopping list:\\nmilk\\nbread\\n' > notes.jpg", false},
    // Headers complete, picture data gone: shown as far as it decodes (grey), like any viewer.
    {"JPEG with its headers only", "header.jpg",
     "ffmpeg -v error -f lavfi -i testsrc2=s=320x240 -frames:v 1 full.jpg && head -c 700 full.jpg > header.jpg", true},
    {"JPEG cut inside its headers", "stub.jpg",
     "ffmpeg -v error -f lavfi -i testsrc2=s=320x240 -frames:v 1 full.jpg && head -c 120 full.jpg > stub.jpg", false},
    {"PNG cut inside its data", "cut.png",
     "ffmpeg -v error -f lavfi -i testsrc2=s=320x240 -frames:v 1 full.png && head -c 3000 full.png > cut.png", false},
    {"a pipe named .jpg", "pipe.jpg", "mkfifo pipe.jpg", false},
    {"a folder named .jpg", "album.jpg", "mkdir album.jpg", false},
    {"1 x 1 PNG", "dot.png", "convert -size 1x1 xc:red dot.png", true},
    {"16-bit PNG", "deep.png",
     "ffmpeg -v error -f lavfi -i testsrc2=s=96x64 -frames:v 1 -pix_fmt rgb48be deep.png", true},
    {"CMYK JPEG", "cmyk.jpg",
     "ffmpeg -v error -f lavfi -i testsrc2=s=96x64 -frames:v 1 rgb.png && convert rgb.png -colorspace CMYK cmyk.jpg",
     true},
};

class PictureCases : public RobustTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureCases, AreShownOrRefusedByName) {
    SKIP_UNLESS_BUILT();
    const PictureCase& c = GetParam();
    ASSERT_TRUE(Shell("cd " + Quoted(folder_.string()) + " && " + c.make)) << c.make;
    const fs::path before = SmallPicture("before.png");
    const fs::path output = folder_ / "out";
    fs::create_directories(output);
    std::ofstream(output / "last-year.mp4") << "the user's own video";

    const RunResult run = Batch({before.string() + "\t1\t1", (folder_ / c.file).string() + "\t1\t1"}, output);
    if (c.shown) {
        ExpectVideoMade(run, output);
    } else {
        ExpectCleanFailure(run, output, {"last-year.mp4"});
        EXPECT_NE(run.err.find(kBuildFailed), std::string::npos) << run.err;
        // Which picture, and why: the name and the core's reason on one line.
        const size_t named = run.err.find(std::string("\"") + (folder_ / c.file).string() + "\"");
        ASSERT_NE(named, std::string::npos) << "the refused picture is not named:\n" << run.err;
        const std::string line = run.err.substr(named, run.err.find('\n', named) - named);
        EXPECT_GT(line.size(), (folder_ / c.file).string().size() + 6) << "no reason given: " << line;
    }
    EXPECT_EQ(ReadFile(output / "last-year.mp4"), "the user's own video");
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureCases, ::testing::ValuesIn(kPictureCases));

// The red, green and blue of the middle of the video's first picture.
std::vector<int> MiddleColour(const std::string& video) {
    const std::string rgb = ShellOutput("ffmpeg -v error -i " + Quoted(video) +
                                        " -vf crop=8:8:92:68,scale=1:1 -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    if (rgb.size() != 3) return {};
    return {uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2])};
}

class Pictures : public RobustTest {};

TEST_F(Pictures, AnAnimatedGifShowsItsFirstFrame) {
    SKIP_UNLESS_BUILT();
    // Red for half a second, then blue.
    ASSERT_TRUE(Shell("cd " + Quoted(folder_.string()) +
                      " && ffmpeg -v error -f lavfi -i color=c=red:s=320x240:d=0.5 -f lavfi -i color=c=blue:s=320x240:d=0.5"
                      " -filter_complex concat=n=2 -r 4 moving.gif"));
    const fs::path output = folder_ / "out";
    const RunResult run = Batch({(folder_ / "moving.gif").string() + "\t2\t1"}, output);
    ExpectVideoMade(run, output);
    std::string video = run.out.substr(0, run.out.find('\n'));
    const std::vector<int> colour = MiddleColour(video);
    ASSERT_EQ(colour.size(), 3u);
    EXPECT_GT(colour[0], 150);
    EXPECT_LT(colour[2], 100);
}

TEST_F(Pictures, AHugePngIsDecodedReducedInLittleMemory) {
    SKIP_UNLESS_BUILT();
    const fs::path huge = folder_ / "huge.png";
    ASSERT_TRUE(WriteGreyRampPng(huge.string(), 20000, 20000));
    const fs::path output = folder_ / "out";
    const RunResult run = Batch({huge.string() + "\t1\t1"}, output);
    ExpectVideoMade(run, output);
    // 20000 x 20000 RGBA would be 1.6 GB; fitted into 576 x 462 it needs a fraction of that.
    EXPECT_LT(run.peakKilobytes, 400 * 1024) << "peak resident set " << run.peakKilobytes / 1024 << " MB";
    RecordProperty("peak_megabytes", int(run.peakKilobytes / 1024));
    // The ramp survives: dark on the left of the middle, light on its right.
    std::string video = run.out.substr(0, run.out.find('\n'));
    const std::string row = ShellOutput("ffmpeg -v error -i " + Quoted(video) +
                                        " -vf crop=192:2:0:72 -frames:v 1 -f rawvideo -pix_fmt gray -");
    ASSERT_EQ(row.size(), 384u);
    EXPECT_LT(uint8_t(row[60]) + 40, uint8_t(row[130])) << int(uint8_t(row[60])) << " vs " << int(uint8_t(row[130]));
}

// Names users give their files: blanks, quotes, percent signs, other scripts, deep folders.
TEST_F(Pictures, AwkwardNamesAreShown) {
    SKIP_UNLESS_BUILT();
    std::string deep = (folder_ / "deep").string();
    while (deep.size() < 1000 - 40) deep += "/" + std::string(std::min<size_t>(200, 1000 - 41 - deep.size()), 'd');
    fs::create_directories(deep);
    std::string longPath = deep + "/";
    longPath += std::string(1000 - longPath.size() - 4, 'p') + ".jpg";
    ASSERT_EQ(longPath.size(), 1000u);

    const std::vector<std::string> names = {"my holiday 1.jpg", "say \"cheese\".jpg", "100% fun.png", "%06d.jpg",
                                            "фото 1.jpg", "写真.png", "it's.jpg"};
    std::vector<std::string> lines;
    for (const std::string& name : names) {
        const fs::path made =
            SmallPicture("plain-" + std::to_string(lines.size()) + fs::path(name).extension().string(), "orange");
        fs::rename(made, folder_ / name);
        lines.push_back((folder_ / name).string() + "\t1\t1");
    }
    fs::copy_file(folder_ / names[0], longPath);
    lines.push_back(longPath + "\t1\t1");

    const fs::path output = folder_ / "out put 100%";
    const RunResult run = Batch(lines, output);
    ExpectVideoMade(run, output);
}

}  // namespace
}  // namespace robust
