// The whole program at work: `velora --batch` from the built program folder makes a real video
// with the real conversion core for every output format, from pictures of different sizes,
// with and without music and subtitles. ffprobe and ffmpeg, which we did not write, judge the
// results. Skipped while the conversion core or its plugins are not built.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "job/MakingProgress.h"
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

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

class BatchEndToEnd : public ::testing::TestWithParam<FamilyCase> {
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
    // The first line comes from the frame pass (a quick one may report several frames at once).
    EXPECT_LT(readings.front(), velora::kFramePassShare);
    EXPECT_EQ(readings.back(), 100);
    for (size_t k = 1; k < readings.size(); ++k) EXPECT_GT(readings[k], readings[k - 1]) << "line " << k;
    std::ostringstream printed;
    printed << std::ifstream(errors).rdbuf();
    const size_t making = printed.str().find("Making SlideShow,Please wait ...");
    ASSERT_NE(making, std::string::npos) << printed.str();
    EXPECT_LT(printed.str().find("Preparing image,Please wait ..."), making);
}

}  // namespace
