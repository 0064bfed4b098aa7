// The whole program at work: `velora --batch` from the built program folder makes a real video
// with the real conversion core for every output format, from pictures of different sizes,
// with and without music and subtitles. ffprobe and ffmpeg, which we did not write, judge the
// results. Skipped while the conversion core or its plugins are not built.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/ProjectFile.h"

namespace {

namespace fs = std::filesystem;

const fs::path kProgramFolder = VELORA_BIN_DIR;

std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a shell command line; returns its exit status and what it wrote on stdout.
int RunCommand(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, count);
    const int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

INSTANTIATE_TEST_SUITE_P(Families, BatchEndToEnd, ::testing::ValuesIn(kFamilyCases), [](const auto& info) {
    return "Format" + std::to_string(info.param.format) + (info.param.withMusicAndSubtitles ? "WithMusic" : "Plain");
});

}  // namespace
