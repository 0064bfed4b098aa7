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
    bool damaged;      // shown only in part: a warning names it
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.label; }

const PictureCase kPictureCases[] = {
    {"truncated JPEG", "cut.jpg",
     "ffmpeg -v error -f lavfi -i testsrc2=s=320x240 -frames:v 1 -q:v 2 full.jpg && head -c 4000 full.jpg > cut.jpg",
     true, true},
    {"zero-byte file", "empty.jpg", ": > empty.jpg", false, false},
    {"text file named .jpg", "notes.jpg", "printf 'Shopping list:\\nmilk\\nbread\\n' > notes.jpg", false, false},
    // Headers complete, picture data gone: shown as far as it decodes (grey), like any viewer.
    {"JPEG with its headers only", "header.jpg",
     "ffmpeg -v error -f lavfi -i testsrc2=s=320x240 -frames:v 1 full.jpg && head -c 700 full.jpg > header.jpg", true,
     true},
    // A photo's size: probed from its headers alone, decoded only by the frame pass.
    {"large JPEG with its headers only", "big-header.jpg",
     "ffmpeg -v error -f lavfi -i testsrc2=s=4000x3000 -frames:v 1 big.jpg && head -c 700 big.jpg > big-header.jpg",
     true, true},
    {"JPEG cut inside its headers", "stub.jpg",
     "ffmpeg -v error -f lavfi -i testsrc2=s=320x240 -frames:v 1 full.jpg && head -c 120 full.jpg > stub.jpg", false,
     false},
    {"PNG cut inside its data", "cut.png",
     "ffmpeg -v error -f lavfi -i testsrc2=s=320x240 -frames:v 1 full.png && head -c 3000 full.png > cut.png", false,
     false},
    // Large enough to be probed from its header and decoded row by row in the frame pass.
    {"first half of a large PNG", "half.png",
     "ffmpeg -v error -f lavfi -i testsrc2=s=4400x4000 -frames:v 1 big.png && "
     "head -c $(( $(stat -c %s big.png) / 2 )) big.png > half.png",
     false, false},
    {"a pipe named .jpg", "pipe.jpg", "mkfifo pipe.jpg", false, false},
    {"a folder named .jpg", "album.jpg", "mkdir album.jpg", false, false},
    {"1 x 1 PNG", "dot.png", "convert -size 1x1 xc:red dot.png", true, false},
    {"16-bit PNG", "deep.png",
     "ffmpeg -v error -f lavfi -i testsrc2=s=96x64 -frames:v 1 -pix_fmt rgb48be deep.png", true, false},
    {"CMYK JPEG", "cmyk.jpg",
     "ffmpeg -v error -f lavfi -i testsrc2=s=96x64 -frames:v 1 rgb.png && convert rgb.png -colorspace CMYK cmyk.jpg",
     true, false},
};

// The red, green and blue of the middle of the video's picture at `seconds`.
std::vector<int> MiddleColour(const std::string& video, double seconds = 0) {
    const std::string rgb = ShellOutput("ffmpeg -v error -ss " + std::to_string(seconds) + " -i " + Quoted(video) +
                                        " -vf crop=8:8:92:68,scale=1:1 -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    if (rgb.size() != 3) return {};
    return {uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2])};
}

// Slides around the case picture, each with a colour of its own, two seconds on screen.
struct ColouredSlide {
    const char* colour;
    std::vector<int> expected;  // 1: this channel is strong, 0: weak
};
const ColouredSlide kBefore[] = {{"red", {1, 0, 0}}, {"lime", {0, 1, 0}}};
const ColouredSlide kAfter[] = {{"blue", {0, 0, 1}}, {"yellow", {1, 1, 0}}};
constexpr int kSlideSeconds = 2;

void ExpectColour(const std::string& video, int slide, const ColouredSlide& expected) {
    // The middle of the slide's time on screen.
    const std::vector<int> rgb = MiddleColour(video, slide * kSlideSeconds + kSlideSeconds / 2.0);
    ASSERT_EQ(rgb.size(), 3u) << "no picture at slide " << slide + 1;
    for (int channel = 0; channel < 3; ++channel) {
        if (expected.expected[channel])
            EXPECT_GT(rgb[channel], 150) << expected.colour << " slide " << slide + 1 << ", channel " << channel;
        else
            EXPECT_LT(rgb[channel], 100) << expected.colour << " slide " << slide + 1 << ", channel " << channel;
    }
}

class PictureCases : public RobustTest, public ::testing::WithParamInterface<PictureCase> {};

// The case picture is the third of five slides: whatever becomes of it, the slides after it
// show their own pictures, or the making fails and names it.
TEST_P(PictureCases, AreShownOrRefusedByName) {
    SKIP_UNLESS_BUILT();
    const PictureCase& c = GetParam();
    ASSERT_TRUE(Shell("cd " + Quoted(folder_.string()) + " && " + c.make)) << c.make;
    const fs::path output = folder_ / "out";
    fs::create_directories(output);
    std::ofstream(output / "last-year.mp4") << "the user's own video";

    std::vector<std::string> lines;
    const std::string seconds = "\t" + std::to_string(kSlideSeconds) + "\t0";
    for (const ColouredSlide& slide : kBefore) lines.push_back(SmallPicture(std::string(slide.colour) + ".png", slide.colour).string() + seconds);
    lines.push_back((folder_ / c.file).string() + seconds);
    for (const ColouredSlide& slide : kAfter) lines.push_back(SmallPicture(std::string(slide.colour) + ".png", slide.colour).string() + seconds);

    const RunResult run = Batch(lines, output);
    const std::string quotedName = std::string("\"") + (folder_ / c.file).string() + "\"";
    if (c.shown) {
        ExpectVideoMade(run, output);
        const std::string video = run.out.substr(0, run.out.find('\n'));
        ExpectColour(video, 1, kBefore[1]);
        ExpectColour(video, 3, kAfter[0]);
        ExpectColour(video, 4, kAfter[1]);
        const size_t warned = run.err.find("The conversion core warned: ");
        if (c.damaged) {
            ASSERT_NE(warned, std::string::npos) << "a damaged picture is shown without a word:\n" << run.err;
            EXPECT_NE(run.err.find(quotedName, warned), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(warned, std::string::npos) << run.err;
        }
    } else {
        ExpectCleanFailure(run, output, {"last-year.mp4"});
        EXPECT_NE(run.err.find(kBuildFailed), std::string::npos) << run.err;
        // Which picture, and why: the name and the core's reason on one line.
        const size_t named = run.err.find(quotedName);
        ASSERT_NE(named, std::string::npos) << "the refused picture is not named:\n" << run.err;
        const std::string line = run.err.substr(named, run.err.find('\n', named) - named);
        EXPECT_GT(line.size(), (folder_ / c.file).string().size() + 6) << "no reason given: " << line;
    }
    EXPECT_EQ(ReadFile(output / "last-year.mp4"), "the user's own video");
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureCases, ::testing::ValuesIn(kPictureCases));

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

// A picture deleted while the frame pass runs (a card pulled, a sync client tidying up): the
// frame pass cannot finish, so the making stops and names the picture rather than showing the
// later slides black.
TEST_F(Pictures, APictureDeletedDuringTheFramePassStopsTheMaking) {
    SKIP_UNLESS_BUILT();
    // Slow pictures first and again just before the last one, so the frame pass is still far
    // from it, however fast the small pictures between them are decoded ahead.
    const fs::path slow = folder_ / "slow.png";
    ASSERT_TRUE(WriteGreyRampPng(slow.string(), 12000, 12000));
    std::vector<std::string> lines = {slow.string() + "\t1\t0", slow.string() + "\t1\t0"};
    for (const char* colour : {"red", "lime", "blue", "yellow", "white"})
        lines.push_back(SmallPicture(std::string(colour) + ".png", colour).string() + "\t1\t0");
    lines.push_back(slow.string() + "\t1\t0");
    lines.push_back(slow.string() + "\t1\t0");
    // A JPEG is probed from its headers; its picture is decoded only when the frame pass needs it.
    const fs::path victim = SmallPicture("last.jpg", "orange");
    lines.push_back(victim.string() + "\t1\t0");

    const fs::path output = folder_ / "out";
    bool deleted = false;
    RunOptions options;
    options.whileRunning = [&](pid_t, const std::string&) {
        // The first frame is written: the script has been read and every picture probed.
        if (!fs::exists(output / "velora" / "velora000000.ebmp")) return true;
        deleted = fs::remove(victim);
        return false;
    };
    const RunResult run = Batch(lines, output, {}, options);
    ASSERT_TRUE(deleted) << run.err;
    ExpectCleanFailure(run, output, {});
    EXPECT_NE(run.err.find(kBuildFailed), std::string::npos) << run.err;
    // Named with the reason, whether the core met the gap while reading the script or the frames.
    const size_t reported = run.err.find("The conversion core reported: ImageSource: cannot ");
    ASSERT_NE(reported, std::string::npos) << run.err;
    const std::string line = run.err.substr(reported, run.err.find('\n', reported) - reported);
    EXPECT_NE(line.find("\"" + victim.string() + "\""), std::string::npos) << line;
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
