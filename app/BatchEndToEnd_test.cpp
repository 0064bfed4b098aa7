// The whole program at work: `velora --batch` from the built program folder makes a real video
// with the real conversion core for every output format, from pictures of different sizes,
// with and without music and subtitles. ffprobe and ffmpeg, which we did not write, judge the
// results. Skipped while the conversion core or its plugins are not built.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "core/encode/TestMedia.h"
#include "job/MakingProgress.h"
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/ProjectFile.h"

namespace {

namespace fs = std::filesystem;

const fs::path kProgramFolder = VELORA_BIN_DIR;

std::string Quoted(const std::string& text) { return vcore::test::ShellQuoted(text); }
// Runs a shell command line; returns its exit status and what it wrote on stdout.
int RunCommand(const std::string& command, std::string* output = nullptr) {
    return vcore::test::RunForOutput(command, output);
}

// The container's duration; a container without one (SWF) is measured by its decoded frames.
double Seconds(const std::string& probe, const fs::path& video) {
    const size_t at = probe.find("duration=");
    if (at != std::string::npos && probe.compare(at + 9, 3, "N/A") != 0) return std::atof(probe.c_str() + at + 9);
    std::string counted;
    RunCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames,r_frame_rate "
               "-of default=noprint_wrappers=1 " + Quoted(video.string()), &counted);
    const size_t rate = counted.find("r_frame_rate="), frames = counted.find("nb_read_frames=");
    if (rate == std::string::npos || frames == std::string::npos) return 0;
    const double numerator = std::atof(counted.c_str() + rate + 13);
    const size_t slash = counted.find('/', rate);
    const double denominator = slash == std::string::npos ? 1 : std::atof(counted.c_str() + slash + 1);
    if (numerator <= 0 || denominator <= 0) return 0;
    return std::atof(counted.c_str() + frames + 15) * denominator / numerator;
}

struct FamilyCase {
    int format;
    bool withMusicAndSubtitles;
    int width, height;       // the family's default frame size
    const char* extension;   // of the default codecs
};

void PrintTo(const FamilyCase& c, std::ostream* os) {
    *os << "format " << c.format << (c.withMusicAndSubtitles ? " with music and subtitles" : " plain");
}

const FamilyCase kFamilyCases[] = {
    {0, true, 352, 240, ".avi"}, {1, true, 352, 240, ".wmv"}, {2, true, 720, 576, ".mpg"},
    {3, true, 352, 240, ".mp4"}, {4, true, 192, 144, ".mp4"}, {5, true, 480, 480, ".swf"},
    {6, true, 352, 240, ".mov"}, {7, true, 352, 240, ".mp4"}, {8, true, 192, 144, ".3gp"},
    {0, false, 352, 240, ".avi"}, {2, false, 720, 576, ".mpg"}, {8, false, 192, 144, ".3gp"},
};

class BatchEndToEndFixture : public ::testing::Test {
protected:
    // Each case has its own folder and media: CTest runs the cases as parallel processes.
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        folder_ = fs::path(VELORA_TEST_TMP) / "batch-end-to-end" / name;
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Three pictures of different sizes and shapes, and four seconds of music.
        const std::string make =
            "cd " + Quoted(folder_.string()) +
            " && ffmpeg -v error -f lavfi -i testsrc=size=640x480 -frames:v 1 wide.jpg"
            " && ffmpeg -v error -f lavfi -i testsrc2=size=180x320 -frames:v 1 tall.png"
            " && ffmpeg -v error -f lavfi -i smptebars=size=1000x250 -frames:v 1 strip.jpg"
            " && ffmpeg -v error -f lavfi -i sine=frequency=440:duration=4 -ac 2 -c:a libmp3lame music.mp3";
        ready_ = RunCommand(make) == 0;
        std::ofstream(folder_ / "subtitled.slides") << "wide.jpg\t1\t1\tFirst \"slide\"\n"
                                                       "tall.png\t1\t1\n"
                                                       "strip.jpg\t1\t1\tThe last one\n";
        std::ofstream(folder_ / "plain.slides") << "wide.jpg\t1\t1\ntall.png\t1\t1\nstrip.jpg\t1\t1\n";
    }

    bool CoreIsBuilt() const {
        for (const char* name : {"velora", "vcore.exe", "TransAll.dll", "zoom.dll", "vsfilter.dll", "mpaSource.dll",
                                 "bg.jpg"})
            if (!fs::exists(kProgramFolder / name)) return false;
        return true;
    }

    fs::path folder_;
    bool ready_ = false;
};

class BatchEndToEnd : public BatchEndToEndFixture, public ::testing::WithParamInterface<FamilyCase> {};
using BatchEndToEndProject = BatchEndToEndFixture;

TEST_P(BatchEndToEnd, MakesAPlayableVideoWithTheFamilysDefaults) {
    if (!CoreIsBuilt()) GTEST_SKIP() << "the conversion core and its plugins are not built in " << kProgramFolder;
    ASSERT_TRUE(ready_) << "the test pictures or the music could not be made";
    const FamilyCase& c = GetParam();

    const fs::path output = folder_ / ("out-" + std::to_string(c.format) + (c.withMusicAndSubtitles ? "-music" : ""));
    fs::remove_all(output);
    // Without a display the making has no screen timeouts to switch off: a test never touches them.
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + Quoted((kProgramFolder / "velora").string()) +
                          " --batch " +
                          Quoted((folder_ / (c.withMusicAndSubtitles ? "subtitled.slides" : "plain.slides")).string()) +
                          " --output " + Quoted(output.string()) + " --format " + std::to_string(c.format);
    if (c.withMusicAndSubtitles) command += " --music " + Quoted((folder_ / "music.mp3").string());
    const fs::path errors = output.string() + ".stderr";
    std::string printed;
    ASSERT_EQ(RunCommand(command + " 2>" + Quoted(errors.string()), &printed), 0)
        << command << "\n" << std::ifstream(errors).rdbuf();

    ASSERT_FALSE(printed.empty());
    const fs::path video = printed.substr(0, printed.find('\n'));
    EXPECT_EQ(video.parent_path(), output);
    EXPECT_EQ(video.extension(), c.extension);
    ASSERT_TRUE(fs::exists(video));
    EXPECT_FALSE(fs::exists(output / "velora")) << "the work folder is removed after a success";

    // Streams and length, as an independent reader sees them.
    std::string probe;
    ASSERT_EQ(RunCommand("ffprobe -v error -show_entries stream=codec_type,width,height:format=duration "
                         "-of default=noprint_wrappers=1 " + Quoted(video.string()), &probe), 0);
    EXPECT_NE(probe.find("codec_type=video"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_type=audio"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=" + std::to_string(c.width) + "\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=" + std::to_string(c.height) + "\n"), std::string::npos) << probe;
    const double seconds = Seconds(probe, video);
    // Three slides of 1 s + 1 s transition, cut at their length plus three seconds.
    EXPECT_GT(seconds, 3.0) << probe;
    EXPECT_LT(seconds, 9.5) << probe;

    // Playable: every packet decodes without a complaint.
    std::string complaints;
    EXPECT_EQ(RunCommand("ffmpeg -v error -i " + Quoted(video.string()) + " -f null - 2>&1", &complaints), 0);
    EXPECT_EQ(complaints, "");
}

// The music under a real show: by default it fades out over the last 2 s and stops with the
// last picture; a short music loops without a gap; the earlier ending runs on, unfaded.
TEST(BatchEndToEndMusic, FadesOutWithTheLastPictureLoopsOrRunsOn) {
    for (const char* name : {"velora", "vcore.exe", "TransAll.dll", "zoom.dll", "vsfilter.dll", "mpaSource.dll", "bg.jpg"})
        if (!fs::exists(kProgramFolder / name)) GTEST_SKIP() << "the conversion core and its plugins are not built";
    const fs::path folder = fs::path(VELORA_TEST_TMP) / "batch-end-to-end" / "music";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_EQ(RunCommand("cd " + Quoted(folder.string()) +
                         " && ffmpeg -v error -f lavfi -i testsrc=size=320x240 -frames:v 1 a.jpg"
                         " && ffmpeg -v error -f lavfi -i sine=frequency=440:duration=15 -af volume=2 -ac 2 long.mp3"
                         " && ffmpeg -v error -f lavfi -i sine=frequency=300:duration=2 -af volume=2 -ac 2 short.mp3"),
              0);
    std::ofstream(folder / "show.slides") << "a.jpg\t2\t1\na.jpg\t2\t1\na.jpg\t2\t1\n";

    struct Case {
        const char* name;
        const char* music;
        const char* words;
    };
    const Case cases[] = {
        {"fade", "long.mp3", ""},
        {"loop", "short.mp3", " --loop-music --fade-out 0"},
        {"run-on", "long.mp3", " --music-end run-on"},
    };
    for (const Case& c : cases) {
        const fs::path output = folder / c.name;
        std::string printed;
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + Quoted((kProgramFolder / "velora").string()) +
                                    " --batch " + Quoted((folder / "show.slides").string()) + " --output " +
                                    Quoted(output.string()) + " --format 3 --music " + Quoted((folder / c.music).string()) +
                                    c.words + " 2>/dev/null";
        ASSERT_EQ(RunCommand(command, &printed), 0) << command;
        const std::string video = printed.substr(0, printed.find('\n'));
        const vcore::test::ProbedFile probe = vcore::test::Probe(video);
        ASSERT_TRUE(probe.ok && probe.stream("video") && probe.stream("audio")) << video;
        const double pictureEnd = probe.stream("video")->duration, soundEnd = probe.stream("audio")->duration;
        const double steady = vcore::test::WindowLevelsDb(video, 0.5, 1.0).at(0);
        std::vector<double> last = vcore::test::WindowLevelsDb(video, 0.5, soundEnd - 2.5);
        ASSERT_GE(last.size(), 5u) << c.name;
        std::ostringstream shown;
        for (double db : last) shown << db << " ";
        const std::string name = c.name;
        if (name == "run-on") {
            EXPECT_GT(soundEnd, pictureEnd + 2.0) << c.name;
            EXPECT_NEAR(last[4], steady, 1.0) << "no fade-out: " << shown.str();
            continue;
        }
        EXPECT_NEAR(soundEnd, pictureEnd, 0.05) << c.name;
        if (name == "fade") {
            EXPECT_NEAR(last[0], steady, 1.0) << shown.str();
            for (size_t w = 1; w < 5; ++w) EXPECT_LT(last[w], last[w - 1]) << "window " << w << ": " << shown.str();
            EXPECT_LE(last[4], last[0] - 12.0) << shown.str();
        } else {
            const std::vector<double> all = vcore::test::WindowLevelsDb(video, 0.5);
            for (size_t w = 1; w < all.size(); ++w) EXPECT_NEAR(all[w], steady, 6.0) << "window " << w;
        }
    }
}

// Where the pixels of one colour lie in a decoded frame: rows and columns of the box around them.
struct InkBox {
    int top = -1, bottom = -1, left = -1, right = -1, width = 0, height = 0;
    int Height() const { return top < 0 ? 0 : bottom - top + 1; }
    int Width() const { return left < 0 ? 0 : right - left + 1; }
    double Middle() const { return (top + bottom) / 2.0 / height; }
};

// The frame at `seconds` decoded by ffmpeg, shown at its display size; ink is near `rgb`.
InkBox FindInk(const std::string& video, double seconds, int rgb, const std::string& filter = "") {
    InkBox box;
    std::string size;
    RunCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 " + Quoted(video), &size);
    box.width = std::atoi(size.c_str());
    box.height = std::atoi(size.c_str() + size.find(',') + 1);
    const fs::path raw = video + ".rgb";
    RunCommand("ffmpeg -v error -y -ss " + std::to_string(seconds) + " -i " + Quoted(video) +
               (filter.empty() ? "" : " -vf " + Quoted(filter)) + " -frames:v 1 -f rawvideo -pix_fmt rgb24 " +
               Quoted(raw.string()));
    std::ifstream in(raw, std::ios::binary);
    std::string pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (box.width <= 0 || pixels.size() < size_t(box.width) * box.height * 3) return box;
    const int want[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(pixels.data()) + (size_t(y) * box.width + x) * 3;
            // Small letters come back through 4:2:0 chroma a little washed out: the ink's full
            // channels are bright and its empty ones clearly below them.
            int brightest = 0;
            for (int c = 0; c < 3; ++c)
                if (want[c] > 128) brightest = std::max(brightest, int(p[c]));
            bool ink = brightest > 130;
            for (int c = 0; c < 3; ++c) ink = ink && (want[c] > 128 ? p[c] > 130 : p[c] < brightest - 70);
            if (!ink) continue;
            if (box.top < 0) box.top = y;
            box.bottom = y;
            box.left = box.left < 0 ? x : std::min(box.left, x);
            box.right = std::max(box.right, x);
        }
    return box;
}

// The subtitles' look under the real conversion core: the position, size in proportion to
// the picture height in two output sizes, colour, and the font asked for by family name.
TEST(BatchEndToEndSubtitles, PositionSizeColourAndFontAsChosen) {
    for (const char* name : {"velora", "vcore.exe", "TransAll.dll", "zoom.dll", "vsfilter.dll", "mpaSource.dll", "bg.jpg"})
        if (!fs::exists(kProgramFolder / name)) GTEST_SKIP() << "the conversion core and its plugins are not built";
    const fs::path folder = fs::path(VELORA_TEST_TMP) / "batch-end-to-end" / "subtitles";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_EQ(RunCommand("cd " + Quoted(folder.string()) + " && ffmpeg -v error -f lavfi -i color=c=0x202020:s=640x480 -frames:v 1 dark.png"), 0);
    // One slide of 3 s: the subtitle shows from the start.
    std::ofstream(folder / "show.slides") << "dark.png\t3\t1\tHamburgefonstiv\n";

    struct Case {
        const char* name;
        const char* words;
        int format;
    };
    const Case cases[] = {
        {"bottom", " --subtitle-colour yellow", 3},
        {"top", " --subtitle-colour yellow --subtitle-position top", 3},
        {"middle", " --subtitle-colour yellow --subtitle-position middle", 3},
        {"big", " --subtitle-colour yellow --subtitle-size 40", 3},
        {"big-pal", " --subtitle-colour yellow --subtitle-size 40", 2},
        {"sans", " --subtitle-colour green --subtitle-font 'DejaVu Sans' --subtitle-size 40 --subtitle-outline 0", 3},
        {"serif", " --subtitle-colour green --subtitle-font 'Liberation Serif' --subtitle-size 40 --subtitle-outline 0", 3},
    };
    std::map<std::string, InkBox> boxes;
    std::map<std::string, std::string> videos;
    for (const Case& c : cases) {
        std::string printed;
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + Quoted((kProgramFolder / "velora").string()) +
                                    " --batch " + Quoted((folder / "show.slides").string()) + " --output " +
                                    Quoted((folder / c.name).string()) + " --format " + std::to_string(c.format) + c.words +
                                    " 2>/dev/null";
        ASSERT_EQ(RunCommand(command, &printed), 0) << command;
        videos[c.name] = printed.substr(0, printed.find('\n'));
        const bool green = std::string(c.words).find("green") != std::string::npos;
        boxes[c.name] = FindInk(videos[c.name], 1.5, green ? 0x00FF00 : 0xFFFF00);
        ASSERT_GT(boxes[c.name].Height(), 0) << c.name << ": no subtitle ink in " << videos[c.name];
    }
    EXPECT_GT(boxes["bottom"].Middle(), 0.8);
    EXPECT_LT(boxes["top"].Middle(), 0.2);
    EXPECT_NEAR(boxes["middle"].Middle(), 0.5, 0.05);
    // Size 40 draws the line twice as wide as size 20 (the widths: thin strokes of small letters
    // fade in the chroma), and as tall against the picture in a PAL frame.
    EXPECT_NEAR(double(boxes["big"].Width()) / boxes["bottom"].Width(), 2.0, 0.2);
    EXPECT_NEAR(double(boxes["big-pal"].Height()) / boxes["big-pal"].height,
                double(boxes["big"].Height()) / boxes["big"].height, 0.02);

    // The font: libass in ffmpeg draws the same text in each family on the same frame size. Our
    // pictures are fitted for the output's pixel shape, so the scale differs; the two families'
    // widths keep libass's proportion to each other.
    const InkBox& sans = boxes["sans"];
    const InkBox& serif = boxes["serif"];
    EXPECT_GT(std::abs(sans.Width() - serif.Width()), sans.Width() / 20) << sans.Width() << " vs " << serif.Width();
    std::map<std::string, InkBox> references;
    for (const auto& [name, family] : {std::pair{"sans", "DejaVu Sans"}, std::pair{"serif", "Liberation Serif"}}) {
        const fs::path ass = folder / (std::string(name) + ".ass");
        std::ofstream(ass) << "[Script Info]\nScriptType: v4.00+\nPlayResX: 384\nPlayResY: 180\n\n[V4+ Styles]\n"
                              "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
                              "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
                              "MarginL, MarginR, MarginV, Encoding\n"
                              "Style: Default," << family << ",40,&H0000FF00,&H0000FFFF,&H00000000,&H00000000,0,0,0,0,50,50,0,0.00,1,0,0,2,20,20,20,1\n\n"
                              "[Events]\nFormat: Layer, Start, End, Style, Actor, MarginL, MarginR, MarginV, Effect, Text\n"
                              "Dialogue: 0,0:00:00.00,0:00:09.00,Default,,0,0,0,,Hamburgefonstiv\n";
        references[name] = FindInk(videos[name], 1.5, 0x00FF00, "drawbox=c=0x202020:t=fill,ass=" + ass.string());
        ASSERT_GT(references[name].Width(), 0) << name;
    }
    const double ours = double(sans.Width()) / serif.Width();
    const double libass = double(references["sans"].Width()) / references["serif"].Width();
    EXPECT_NEAR(ours, libass, 0.04) << "sans/serif width: ours " << ours << ", libass " << libass;
}

// The first video stream's decoded pictures, as a digest.
std::string DecodedDigest(const fs::path& video) {
    std::string digest;
    RunCommand("ffmpeg -v error -i " + Quoted(video.string()) + " -map 0:v:0 -f md5 - 2>/dev/null", &digest);
    return digest;
}

// A project saved beside its pictures (in a folder of their own) makes the video its header
// describes, exactly the one the same choices give on the command line; an option on the
// command line still wins over the header.
TEST_F(BatchEndToEndProject, AProjectMakesTheVideoOfItsChoicesAndTheCommandLineOverridesThem) {
    if (!CoreIsBuilt()) GTEST_SKIP() << "the conversion core and its plugins are not built in " << kProgramFolder;
    ASSERT_TRUE(ready_) << "the test pictures or the music could not be made";
    const fs::path projectFolder = folder_ / "project";
    fs::create_directories(projectFolder);
    for (const char* name : {"wide.jpg", "tall.png", "strip.jpg", "music.mp3"})
        fs::copy_file(folder_ / name, projectFolder / name);
    velora::Project project;
    project.slides = {{(projectFolder / "wide.jpg").string(), "1", "1", "\"quoted\" Ночь 夜"},
                      {(projectFolder / "tall.png").string(), "2", "1", ""},
                      {(projectFolder / "strip.jpg").string(), "1", "0", "C:\\end"}};
    project.musicPath = (projectFolder / "music.mp3").string();
    project.choices = {{"format", "iPod/iPhone/AppleTV/iPad"}, {"size", "320 X 240"}, {"volume", "128"}};
    const fs::path file = projectFolder / "show.velora";
    ASSERT_EQ(velora::WriteProjectFile(project, file.string()), "");

    const std::string velora = "env -u DISPLAY -u WAYLAND_DISPLAY " + Quoted((kProgramFolder / "velora").string());
    auto make = [&](const std::string& slides, const std::string& output, const std::string& options) {
        const fs::path errors = folder_ / (output + ".stderr");
        const std::string command = velora + " --batch " + Quoted(slides) + " --output " +
                                    Quoted((folder_ / output).string()) + options + " 2>" + Quoted(errors.string());
        std::string printed;
        EXPECT_EQ(RunCommand(command, &printed), 0) << command << "\n" << std::ifstream(errors).rdbuf();
        return fs::path(printed.substr(0, printed.find('\n')));
    };
    // The same show as a plain slide file and options.
    std::ofstream(folder_ / "same.slides") << "project/wide.jpg\t1\t1\t\"quoted\" Ночь 夜\n"
                                              "project/tall.png\t2\t1\n"
                                              "project/strip.jpg\t1\t0\tC:\\end\n";
    const fs::path fromProject = make(file.string(), "from-project", "");
    const fs::path fromCommandLine = make((folder_ / "same.slides").string(), "from-command-line",
                                          " --format 3 --size '320 X 240' --volume 128 --music " +
                                              Quoted((projectFolder / "music.mp3").string()));
    const fs::path overridden = make(file.string(), "overridden", " --size '176 X 144'");
    ASSERT_TRUE(fs::exists(fromProject));
    ASSERT_TRUE(fs::exists(fromCommandLine));
    ASSERT_TRUE(fs::exists(overridden));

    std::string probe;
    ASSERT_EQ(RunCommand("ffprobe -v error -show_entries stream=codec_type,width,height "
                         "-of default=noprint_wrappers=1 " + Quoted(fromProject.string()), &probe), 0);
    EXPECT_NE(probe.find("width=320\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=240\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_type=audio"), std::string::npos) << probe;
    EXPECT_EQ(fromProject.extension(), fromCommandLine.extension());
    const std::string digest = DecodedDigest(fromProject);
    EXPECT_FALSE(digest.empty());
    EXPECT_EQ(digest, DecodedDigest(fromCommandLine));

    ASSERT_EQ(RunCommand("ffprobe -v error -show_entries stream=width,height -of default=noprint_wrappers=1 " +
                         Quoted(overridden.string()), &probe), 0);
    EXPECT_NE(probe.find("width=176\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=144\n"), std::string::npos) << probe;
}

// Slide motion, judged on the decoded video: a 320 x 240 picture of a white square on a blue
// ground fills the 256 x 192 picture area of a 320 x 240 show; slide 0 (2 s) moves, slide 1
// stands still. Per frame the square's side (the root of its area) and its centre are measured
// with sub-pixel weights from the grey levels, over the middle of the frame.
struct SquareReading {
    double side, x, y;
};

std::vector<SquareReading> ReadSquares(const fs::path& video, int width, int height) {
    std::string raw;
    RunCommand("ffmpeg -v error -i " + Quoted(video.string()) + " -f rawvideo -pix_fmt gray -", &raw);
    std::vector<SquareReading> readings;
    const size_t frameBytes = size_t(width) * height;
    for (size_t at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
        double area = 0, sumX = 0, sumY = 0;
        for (int y = height / 2 - 40; y < height / 2 + 40; ++y)
            for (int x = width / 2 - 50; x < width / 2 + 50; ++x) {
                const int level = static_cast<unsigned char>(raw[at + size_t(y) * width + x]);
                // 89 is the ground's grey, 235 the square's (video range white).
                const double share = std::clamp((level - 89) / 146.0, 0.0, 1.0);
                area += share;
                sumX += share * x;
                sumY += share * y;
            }
        readings.push_back({std::sqrt(area), area > 0 ? sumX / area : 0, area > 0 ? sumY / area : 0});
    }
    return readings;
}

TEST_F(BatchEndToEndProject, SlideMotionZoomsAndPansSmoothlyAndNoneKeepsTheStill) {
    if (!CoreIsBuilt()) GTEST_SKIP() << "the conversion core and its plugins are not built in " << kProgramFolder;
    ASSERT_EQ(RunCommand("cd " + Quoted(folder_.string()) +
                         " && convert -size 320x240 'xc:#3060a0' -fill white -draw 'rectangle 140,100 179,139' "
                         "square.png"),
              0);
    auto make = [&](const std::string& name, const std::string& slideLine) {
        std::ofstream(folder_ / (name + ".slides")) << slideLine << "\nsquare.png\t2\t1\n";
        const fs::path out = folder_ / name;
        fs::create_directories(out);
        std::string printed;
        EXPECT_EQ(RunCommand(Quoted((kProgramFolder / "velora").string()) + " --batch " +
                             Quoted((folder_ / (name + ".slides")).string()) + " --output " + Quoted(out.string()) +
                             " --size '320 X 240' 2>/dev/null", &printed), 0) << name;
        while (!printed.empty() && printed.back() == '\n') printed.pop_back();
        return fs::path(printed.substr(printed.rfind('\n') + 1));
    };

    // The video drops the show's first frame: slide 0 is frames 0 .. E - 2 at 29.97 fps.
    const int slideFrames = int(2 * 29.97) - 1;
    // A pan moves the view by a tenth of the picture at a zoom of 1.125: 28.8 px across, 21.6 down.
    struct MotionCase {
        const char* motion;
        double sideRatio;       // side at the end over side at the start
        double moveX, moveY;    // how far the square's centre goes, in pixels
    };
    const MotionCase cases[] = {
        {"Zoom in", 1.1, 0, 0},
        {"Zoom out", 1 / 1.1, 0, 0},
        {"Pan right", 1, -28.8, 0},   // the view goes right: the square goes left
        {"Pan up", 1, 0, 21.6},
    };
    for (const MotionCase& c : cases) {
        SCOPED_TRACE(c.motion);
        const std::vector<SquareReading> squares = ReadSquares(make(c.motion, std::string("square.png\t2\t1\t\t\t") + c.motion), 320, 240);
        ASSERT_GT(squares.size(), size_t(slideFrames));
        const SquareReading& first = squares.front();
        const SquareReading& last = squares[slideFrames - 1];
        EXPECT_NEAR(last.side / first.side, c.sideRatio, 0.015);
        EXPECT_NEAR(last.x - first.x, c.moveX, 1.0);
        EXPECT_NEAR(last.y - first.y, c.moveY, 1.0);
        // A zoom grows (or shrinks) the square frame after frame, with room for the coder's
        // noise of a few hundredths of a pixel; a pan keeps its size and moves it without
        // judder: no step much larger than the average one.
        double largestStep = 0;
        for (int n = 1; n < slideFrames; ++n) {
            const double grows = squares[n].side - squares[n - 1].side;
            if (c.sideRatio > 1) {
                EXPECT_GT(grows, -0.03) << "frame " << n;
            } else if (c.sideRatio < 1) {
                EXPECT_LT(grows, 0.03) << "frame " << n;
            } else {
                EXPECT_NEAR(squares[n].side, first.side, 0.3) << "frame " << n;
                largestStep = std::max(largestStep, std::hypot(squares[n].x - squares[n - 1].x, squares[n].y - squares[n - 1].y));
            }
        }
        if (c.sideRatio == 1) {
            const double meanStep = std::hypot(last.x - first.x, last.y - first.y) / (slideFrames - 1);
            EXPECT_LE(largestStep, 1.5 * meanStep) << "mean step " << meanStep;
            std::printf("%s: mean step %.3f px, largest %.3f px (%.2f x)\n", c.motion, meanStep, largestStep,
                        largestStep / meanStep);
        }
    }

    // "None" is the still it always was: the same video as a slide line without the column.
    const fs::path still = make("none", "square.png\t2\t1\t\t\tnone");
    const fs::path plain = make("plain", "square.png\t2\t1");
    std::string stillFrames, plainFrames;
    RunCommand("ffmpeg -v error -i " + Quoted(still.string()) + " -f rawvideo -pix_fmt gray -", &stillFrames);
    RunCommand("ffmpeg -v error -i " + Quoted(plain.string()) + " -f rawvideo -pix_fmt gray -", &plainFrames);
    ASSERT_FALSE(stillFrames.empty());
    EXPECT_TRUE(stillFrames == plainFrames);
    const std::vector<SquareReading> squares = ReadSquares(still, 320, 240);
    for (int n = 1; n < slideFrames; ++n) {
        EXPECT_NEAR(squares[n].side, squares[0].side, 0.15) << n;   // the coder's noise only
        EXPECT_NEAR(squares[n].x, squares[0].x, 0.15) << n;
    }
}

// A moving slide is drawn from a picture the frame pass keeps for it, fitted into an area a
// quarter larger than the picture area so that the zoom has detail to show: the final encode
// never reads the camera photo again. A still slide keeps nothing extra.
TEST_F(BatchEndToEndProject, TheFramePassKeepsAMovingSlidesPictureLargerThanItsArea) {
    if (!CoreIsBuilt()) GTEST_SKIP() << "the conversion core and its plugins are not built in " << kProgramFolder;
    ASSERT_EQ(RunCommand("cd " + Quoted(folder_.string()) + " && convert -size 640x480 gradient:red-blue big.png"), 0);
    std::ofstream(folder_ / "kept.slides") << "big.png\t2\t1\t\t\tZoom in\nbig.png\t2\t1\n";
    std::string printed;
    ASSERT_EQ(RunCommand(Quoted((kProgramFolder / "velora").string()) + " --batch " +
                         Quoted((folder_ / "kept.slides").string()) + " --output " + Quoted(folder_.string()) +
                         " --size '320 X 240' --frames-only 2>/dev/null", &printed), 0);
    while (!printed.empty() && printed.back() == '\n') printed.pop_back();
    const fs::path work = printed.substr(printed.rfind('\n') + 1);
    // The picture area of a 320 x 240 show is 256 x 192; a quarter larger is 320 x 240. The kept
    // picture is a 32-bit BMP at heart, which ffprobe reads.
    std::string probe;
    ASSERT_EQ(RunCommand("ffprobe -v error -f bmp_pipe -i " + Quoted((work / "velora-motion1-000000.ebmp").string()) +
                         " -show_entries stream=width,height -of default=noprint_wrappers=1", &probe), 0) << probe;
    EXPECT_EQ(probe, "width=320\nheight=240\n");
    EXPECT_FALSE(fs::exists(work / "velora-motion2-000000.ebmp"));
}

INSTANTIATE_TEST_SUITE_P(Families, BatchEndToEnd, ::testing::ValuesIn(kFamilyCases), [](const auto& info) {
    return "Format" + std::to_string(info.param.format) + (info.param.withMusicAndSubtitles ? "WithMusic" : "Plain");
});

}  // namespace

namespace {

// The pid of velora's child whose command line holds `word`, or 0.
pid_t ChildWith(pid_t parent, const std::string& word) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(line.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        fields >> state >> ppid;
        if (ppid != parent) continue;
        std::ifstream cmdline(entry.path() / "cmdline", std::ios::binary);
        std::string arguments((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
        for (char& c : arguments)
            if (c == '\0') c = ' ';
        if (arguments.find(word) != std::string::npos) return pid_t(std::stoi(name));
    }
    return 0;
}

bool HasPartialFile(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().find(".partial-") != std::string::npos) return true;
    return false;
}

struct SignalCase {
    int signal;
    int exitCode;
};

class BatchStopped : public ::testing::TestWithParam<SignalCase> {};

// A signal to `velora --batch` during the final encode: velora stops its conversion core and
// waits for it, leaves no partial video and no work folder, and ends as a shell expects of a
// program ended by that signal.
TEST_P(BatchStopped, BySignalDuringTheFinalEncodeLeavesNothing) {
    for (const char* name : {"velora", "vcore.exe", "TransAll.dll", "bg.jpg"})
        if (!fs::exists(kProgramFolder / name)) GTEST_SKIP() << "the program is not built in " << kProgramFolder;
    const SignalCase& c = GetParam();
    const fs::path folder = fs::path(VELORA_TEST_TMP) / "batch-stopped" / std::to_string(c.signal);
    fs::remove_all(folder);
    fs::create_directories(folder / "out");
    ASSERT_EQ(RunCommand("cd " + Quoted(folder.string()) +
                         " && ffmpeg -v error -f lavfi -i testsrc=size=1600x1200 -frames:v 1 a.jpg"
                         " && ffmpeg -v error -f lavfi -i smptebars=size=1200x1600 -frames:v 1 b.jpg"),
              0);
    // Two minutes of DVD video: the final encode runs long enough to be caught.
    std::ofstream(folder / "show.slides") << "a.jpg\t60\t1\nb.jpg\t60\t1\n";

    const std::string velora = (kProgramFolder / "velora").string();
    const std::string slides = (folder / "show.slides").string(), out = (folder / "out").string();
    const std::string errors = (folder / "stderr.txt").string();
    pid_t child = fork();
    if (child == 0) {
        freopen("/dev/null", "w", stdout);
        freopen(errors.c_str(), "w", stderr);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        execl(velora.c_str(), velora.c_str(), "--batch", slides.c_str(), "--output", out.c_str(), "--format", "2",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(child, 0);

    // The final encode is the core run with a length limit; it is under way once its hidden
    // partial video exists. A watchdog, not a measure of speed.
    pid_t core = 0;
    for (int tries = 0; tries < 6000 && !(core && HasPartialFile(folder / "out")); ++tries) {
        if (!core) core = ChildWith(child, " -t ");
        if (waitpid(child, nullptr, WNOHANG) == child) break;
        usleep(10000);
    }
    ASSERT_NE(core, 0) << std::ifstream(errors).rdbuf();
    ASSERT_TRUE(HasPartialFile(folder / "out"));

    kill(child, c.signal);
    int status = 0;
    pid_t ended = 0;
    for (int tries = 0; tries < 3000 && ended != child; ++tries) {
        ended = waitpid(child, &status, WNOHANG);
        if (ended != child) usleep(10000);
    }
    if (ended != child) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "velora did not end within 30 s of the signal";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "velora was ended by the signal instead of handling it";
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    // velora reaped its core before it ended: no process of that pid is left.
    EXPECT_EQ(kill(core, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(fs::is_empty(folder / "out")) << "no video, no partial file, no work folder";
    std::ostringstream printed;
    printed << std::ifstream(errors).rdbuf();
    EXPECT_NE(printed.str().find("The making was stopped."), std::string::npos) << printed.str();
}

INSTANTIATE_TEST_SUITE_P(Signals, BatchStopped,
                         ::testing::Values(SignalCase{SIGINT, 130}, SignalCase{SIGTERM, 143}, SignalCase{SIGHUP, 129}),
                         [](const auto& info) { return "Signal" + std::to_string(info.param.signal); });

// The batch mode's plain progress lines (its error stream is no terminal here) follow the real
// making from the frame pass to 100 without going back, each pass named as it starts.
TEST(BatchProgress, PlainLinesRiseFrom0To100) {
    for (const char* name : {"velora", "vcore.exe", "TransAll.dll", "bg.jpg"})
        if (!fs::exists(kProgramFolder / name)) GTEST_SKIP() << "the program is not built in " << kProgramFolder;
    const fs::path folder = fs::path(VELORA_TEST_TMP) / "batch-progress";
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_EQ(RunCommand("cd " + Quoted(folder.string()) +
                         " && ffmpeg -v error -f lavfi -i testsrc=size=800x600 -frames:v 1 a.jpg"
                         " && ffmpeg -v error -f lavfi -i smptebars=size=600x800 -frames:v 1 b.jpg"),
              0);
    std::ofstream(folder / "show.slides") << "a.jpg\t8\t1\nb.jpg\t8\t1\na.jpg\t8\t1\n";
    const fs::path errors = folder / "stderr.txt";
    ASSERT_EQ(RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + Quoted((kProgramFolder / "velora").string()) +
                         " --batch " + Quoted((folder / "show.slides").string()) + " --output " +
                         Quoted((folder / "out").string()) + " --format 0 2>" + Quoted(errors.string())),
              0)
        << std::ifstream(errors).rdbuf();

    std::ifstream lines(errors);
    std::vector<int> readings;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.find('\r'), std::string::npos) << "no bar redrawing outside a terminal";
        const size_t words = line.find(" percent complete...");
        if (words != std::string::npos && words > 0) readings.push_back(std::stoi(line.substr(0, words)));
    }
    ASSERT_GE(readings.size(), 5u) << "one line per tenth, at least";
    // The first line comes from the frame pass (a quick one may report all its frames at once,
    // so its first line may already be the whole pass's share).
    EXPECT_LE(readings.front(), velora::kFramePassShare);
    EXPECT_EQ(readings.back(), 100);
    for (size_t k = 1; k < readings.size(); ++k) EXPECT_GT(readings[k], readings[k - 1]) << "line " << k;
    std::ostringstream printed;
    printed << std::ifstream(errors).rdbuf();
    const size_t making = printed.str().find("Making SlideShow,Please wait ...");
    ASSERT_NE(making, std::string::npos) << printed.str();
    EXPECT_LT(printed.str().find("Preparing image,Please wait ..."), making);
}

}  // namespace
