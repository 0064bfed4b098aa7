// Whole composition scripts loaded by the conversion core's script engine with the real
// plugins: a four-slide show at the rates of the families where 25 was wrong. Each still must
// last its seconds at the declared rate, each subtitle must be drawn over its own still from
// its first to its last frame, and the subtitle file must hold the user's text exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/avs/ScriptEnvironment.h"
#include "core/avs/ScriptRunner.h"
#include "model/SlideMotion.h"
#include "script/ScriptJobs_test_support.h"
#include "script/ScriptWriters.h"

namespace velora {
namespace {

namespace fs = std::filesystem;
using vcore::ClipRef;
using vcore::Frame;
using vcore::LoadScriptFile;

const std::string kProgramFolder = std::string(VELORA_BIN_DIR) + "/";

const int kExpositionSeconds[] = {2, 1, 3, 2};
const int kTransitionSeconds[] = {1, 1, 1, 1};
// Quotes, a percent sign, braces, a backslash and letters beyond ASCII.
const char* const kSubtitles[] = {"He said \"yes\"", "100% {braces} and back\\slash", "caf\xC3\xA9 \xC3\xBC\xC3\xB1",
                                  "The \"end\""};
const char* const kColours[] = {"rgb(220,40,40)", "rgb(40,200,60)", "rgb(50,70,230)", "rgb(240,220,30)"};

bool SameFrame(const Frame& a, const Frame& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.planeCount() != b.planeCount()) return false;
    for (int p = 0; p < a.planeCount(); ++p)
        for (int y = 0; y < a.planeHeight(p); ++y)
            if (std::memcmp(a.data(p) + y * a.pitch(p), b.data(p) + y * b.pitch(p), a.rowSize(p)) != 0) return false;
    return true;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// "h:mm:ss.cc" to milliseconds.
long long Milliseconds(const std::string& time) {
    int h = 0, m = 0, s = 0, cs = 0;
    std::sscanf(time.c_str(), "%d:%d:%d.%d", &h, &m, &s, &cs);
    return ((h * 60LL + m) * 60 + s) * 1000 + cs * 10;
}

struct Event {
    long long startMs, endMs;
    std::string text;
};

std::vector<Event> DialogueEvents(const std::string& ssa) {
    std::vector<Event> events;
    for (const std::string& line : testing::SplitLines(ssa)) {
        if (line.rfind("Dialogue: 0,", 0) != 0) continue;
        const auto startEnd = line.find(',', 12);
        const auto endEnd = line.find(',', startEnd + 1);
        const std::string marker = "!Effect,{pos(360,504)}";
        events.push_back({Milliseconds(line.substr(12, startEnd - 12)),
                          Milliseconds(line.substr(startEnd + 1, endEnd - startEnd - 1)),
                          line.substr(line.find(marker) + marker.size())});
    }
    return events;
}

struct RateCase {
    double frameRate;
    uint32_t fpsNum, fpsDen;
};

// A fresh output folder, named after the test, in the tests' scratch folder.
class ShowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kProgramFolder + "vsfilter.dll") || !fs::exists(kProgramFolder + "plugin/InCenter.avs"))
            GTEST_SKIP() << "the plugins and data are not built in " << kProgramFolder;
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& ch : name)
            if (ch == '/') ch = '-';
        root_ = fs::path(VELORA_TEST_TMP) / ("show-" + name);
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

class ShowTiming : public ShowTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(ShowTiming, EachStillLastsItsSecondsUnderItsOwnSubtitle) {
    const RateCase rate = GetParam();
    std::vector<testing::SlidePlan> plans;
    for (int k = 0; k < 4; ++k) {
        const fs::path picture = root_ / ("slide" + std::to_string(k) + ".png");
        const std::string command = "convert -size 64x48 \"xc:" + std::string(kColours[k]) + "\" \"" + picture.string() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // Frames as the job counts them: seconds times the rate, truncated.
        plans.push_back({picture.string(), int(kExpositionSeconds[k] * rate.frameRate),
                         int(kTransitionSeconds[k] * rate.frameRate), kSubtitles[k]});
    }
    testing::TestJob job(plans, rate.frameRate, "", root_.string() + "/");

    std::string workFolder;
    ASSERT_EQ(WriteImageScript(*job.job, kProgramFolder, workFolder), 1);
    {
        ClipRef pass = LoadScriptFile(workFolder + "/velora.avs").clip;
        for (int n = 0; n < pass->info().numFrames; ++n) pass->getFrame(n);
    }
    ASSERT_EQ(WriteSlideshowScript(*job.job, kProgramFolder, workFolder), 1);
    const vcore::LoadedScript show = LoadScriptFile(workFolder + "/velora.avs");

    // The same show without its last row, the textsub: where the two differ a subtitle is drawn.
    const std::string script = ReadFile(workFolder + "/velora.avs");
    std::ofstream(workFolder + "/plain.avs") << script.substr(0, script.rfind('\n') + 1);
    const vcore::LoadedScript plain = LoadScriptFile(workFolder + "/plain.avs");
    // The stills are the frame files themselves.
    const vcore::LoadedScript frameFiles = [&] {
        std::ofstream(workFolder + "/frames.avs") << "ImageSource(\"" << workFolder << "/velora%06d.ebmp\",0,4,25)";
        return LoadScriptFile(workFolder + "/frames.avs");
    }();

    const vcore::VideoInfo& vi = show.clip->info();
    EXPECT_EQ(vi.fpsNum, rate.fpsNum);
    EXPECT_EQ(vi.fpsDen, rate.fpsDen);
    ASSERT_EQ(plain.clip->info().numFrames, vi.numFrames);

    // Which still each frame shows (-1: a transition) and whether a subtitle is drawn on it.
    std::vector<int> still(vi.numFrames, -1);
    std::vector<bool> subtitled(vi.numFrames);
    std::vector<vcore::FrameRef> slides;
    for (int k = 0; k < 4; ++k) slides.push_back(frameFiles.clip->getFrame(k + 1));
    for (int n = 0; n < vi.numFrames; ++n) {
        const vcore::FrameRef picture = plain.clip->getFrame(n);
        for (int k = 0; k < 4; ++k)
            if (SameFrame(*picture, *slides[k])) still[n] = k;
        subtitled[n] = !SameFrame(*picture, *show.clip->getFrame(n));
    }

    const std::vector<Event> events = DialogueEvents(ReadFile(workFolder + "/velora.ssa"));
    ASSERT_EQ(events.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE("slide " + std::to_string(k));
        EXPECT_EQ(events[k].text, kSubtitles[k]);

        int first = -1, last = -1;
        for (int n = 0; n < vi.numFrames; ++n)
            if (still[n] == k) {
                if (first < 0) first = n;
                last = n;
            }
        ASSERT_GE(first, 0);
        for (int n = first; n <= last; ++n) EXPECT_EQ(still[n], k) << "frame " << n << " interrupts the still";

        // Seconds on screen at the declared rate: the still's frames as the job counted them
        // (seconds times the rate, truncated), within one frame: the first still gives its
        // first frame to the show's start. The last one is held 20 frames longer.
        const double frameSeconds = double(rate.fpsDen) / rate.fpsNum;
        const int jobFrames = plans[k].expositionFrames + (k == 3 ? 20 : 0);
        EXPECT_NEAR((last - first + 1) * frameSeconds, jobFrames / rate.frameRate, 1.01 * frameSeconds);
        EXPECT_NEAR(jobFrames / rate.frameRate, kExpositionSeconds[k] + (k == 3 ? 20 / rate.frameRate : 0.0),
                    frameSeconds);

        // The event's times cover exactly the frames of its still, as the renderer reads them
        // (frame n at floor(1000 n / fps) ms) ...
        for (int n = 0; n < vi.numFrames; ++n) {
            const long long ms = 1000LL * n * rate.fpsDen / rate.fpsNum;
            const bool active = events[k].startMs <= ms && ms < events[k].endMs;
            EXPECT_EQ(active, first <= n && n <= last) << "frame " << n;
        }
        // ... and the subtitle is drawn on each of them.
        for (int n = first; n <= last; ++n) EXPECT_TRUE(subtitled[n]) << "frame " << n;
    }
    // No subtitle over a transition.
    for (int n = 0; n < vi.numFrames; ++n) {
        if (still[n] < 0) {
            EXPECT_FALSE(subtitled[n]) << "frame " << n;
        }
    }
}

// The band of the picture where the subtitles are drawn, from an encoded video, decoded by
// Debian's ffmpeg as grey pixels, a quarter of the size: one block of bytes per frame.
constexpr int kBandWidth = 180, kBandHeight = 44;

std::vector<std::string> DecodeSubtitleBand(const fs::path& video, const fs::path& raw) {
    const std::string command = "ffmpeg -v error -y -i \"" + video.string() +
                                "\" -vf crop=720:176:0:400,scale=180:44 -pix_fmt gray -f rawvideo \"" + raw.string() + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    const std::string bytes = ReadFile(raw);
    std::vector<std::string> frames;
    for (std::size_t at = 0; at + kBandWidth * kBandHeight <= bytes.size(); at += kBandWidth * kBandHeight)
        frames.push_back(bytes.substr(at, kBandWidth * kBandHeight));
    return frames;
}

// Pixels that differ strongly: a drawn subtitle changes dozens at this size (the shortest
// line here about 30), coding noise none or a handful.
int StrongDifferences(const std::string& a, const std::string& b) {
    int strong = 0;
    for (std::size_t i = 0; i < a.size(); ++i) strong += std::abs(int((unsigned char)a[i]) - int((unsigned char)b[i])) > 60;
    return strong;
}

std::string Probe(const fs::path& video, const fs::path& report) {
    const std::string command = "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                "stream=r_frame_rate,nb_read_frames -of compact=p=0:nk=0 \"" +
                                video.string() + "\" > \"" + report.string() + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadFile(report);
}

// The show at 29.97 encoded by vcore.exe from the scripts, as a making runs it (frame pass in
// the work folder, then the composition script), judged by ffprobe and decoded pixels.
TEST_F(ShowTest, ConversionCoreEncodesTheShowAtItsOwnRateWithEachSubtitleOverItsStill) {
    const std::string core = kProgramFolder + "vcore.exe";
    if (!fs::exists(core)) GTEST_SKIP() << "vcore.exe is not built in " << kProgramFolder;
    const double frameRate = 29.97;
    std::vector<testing::SlidePlan> plans;
    for (int k = 0; k < 4; ++k) {
        const fs::path picture = root_ / ("slide" + std::to_string(k) + ".png");
        const std::string command = "convert -size 64x48 \"xc:" + std::string(kColours[k]) + "\" \"" + picture.string() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        plans.push_back({picture.string(), int(kExpositionSeconds[k] * frameRate), int(kTransitionSeconds[k] * frameRate),
                         kSubtitles[k]});
    }
    testing::TestJob job(plans, frameRate, "", root_.string() + "/");
    auto runCore = [&](const std::string& script, const fs::path& output) {
        const std::string command = "cd \"" + root_.string() + "/velora\" && \"" + core +
                                    "\" velora-conversion-core -i \"" + script + "\" -vcodec mpeg4 -qscale 2 -y \"" +
                                    output.string() + "\" > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    };

    std::string workFolder;
    ASSERT_EQ(WriteImageScript(*job.job, kProgramFolder, workFolder), 1);
    runCore(workFolder + "/velora.avs", root_ / "velora" / "pass.mpg");
    ASSERT_EQ(WriteSlideshowScript(*job.job, kProgramFolder, workFolder), 1);
    const std::string script = ReadFile(workFolder + "/velora.avs");
    std::ofstream(workFolder + "/plain.avs") << script.substr(0, script.rfind('\n') + 1);
    runCore(workFolder + "/velora.avs", root_ / "show.mp4");
    runCore(workFolder + "/plain.avs", root_ / "plain.mp4");

    // Frames of the show: still 0 less its first frame, each transition of T frames, the
    // middle stills, the last still 20 frames longer.
    std::vector<std::pair<int, int>> stills;  // first and last frame of each still
    int next = 0;
    for (int k = 0; k < 4; ++k) {
        const int length = plans[k].expositionFrames - (k == 0 ? 1 : 0) + (k == 3 ? 20 : 0);
        stills.push_back({next, next + length - 1});
        next += length + (k < 3 ? plans[k].transitionFrames : 0);
    }
    const std::string probe = Probe(root_ / "show.mp4", root_ / "probe.txt");
    EXPECT_NE(probe.find("r_frame_rate=2997/100"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=" + std::to_string(next)), std::string::npos) << probe;

    const auto shown = DecodeSubtitleBand(root_ / "show.mp4", root_ / "show.gray");
    const auto plain = DecodeSubtitleBand(root_ / "plain.mp4", root_ / "plain.gray");
    ASSERT_EQ(shown.size(), std::size_t(next));
    ASSERT_EQ(plain.size(), shown.size());
    for (int n = 0; n < next; ++n) {
        bool inStill = false;
        for (auto [first, last] : stills) inStill = inStill || (first <= n && n <= last);
        const int strong = StrongDifferences(shown[n], plain[n]);
        EXPECT_EQ(strong > 8, inStill) << "frame " << n << ": " << strong << " pixels differ strongly";
    }
}

// A zooming slide, a still and a panning slide, through the frame pass and then the final
// show's and the preview's scripts: the still's frames are its frame file, each frame of a
// moving slide differs from the one before, and the moving slides' frames are never their
// frame files.
TEST_F(ShowTest, MovingSlidesMoveInTheShowAndInThePreviewAndTheStillStaysStill) {
    std::vector<testing::SlidePlan> plans;
    for (const char* ground : {"navy", "maroon", "darkgreen"}) {
        const fs::path picture = root_ / (std::string(ground) + ".png");
        const std::string command = "convert -size 160x120 xc:" + std::string(ground) +
                                    " -fill white -draw 'rectangle 60,40 99,79' \"" + picture.string() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        plans.push_back({picture.string(), 50, 25, ""});
    }
    const SlideMotion motions[] = {SlideMotion::ZoomIn, SlideMotion::None, SlideMotion::PanLeft};
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "show");
        testing::TestJob job(plans, 25.0, "", root_.string() + "/");
        for (int k = 0; k < 3; ++k) job.slides[k].motion = static_cast<int32_t>(motions[k]);
        job.job->preview = preview ? 1 : 0;
        std::string workFolder;
        ASSERT_EQ(WriteImageScript(*job.job, kProgramFolder, workFolder), 1);
        {
            ClipRef pass = LoadScriptFile(workFolder + "/velora.avs").clip;
            for (int n = 0; n < pass->info().numFrames; ++n) pass->getFrame(n);
        }
        std::ofstream(workFolder + "/frames.avs") << "ImageSource(\"" << workFolder << "/velora%06d.ebmp\",0,3,25)";
        const ClipRef frameFiles = LoadScriptFile(workFolder + "/frames.avs").clip;
        ASSERT_EQ(preview ? WritePreviewScript(*job.job, kProgramFolder, workFolder)
                          : WriteSlideshowScript(*job.job, kProgramFolder, workFolder),
                  1);
        const ClipRef show = LoadScriptFile(workFolder + "/velora.avs").clip;
        ASSERT_GT(show->info().numFrames, 140);

        // Frames 0 .. 48 are slide 0 (the show starts one frame into it).
        for (int n = 1; n < 49; ++n)
            EXPECT_FALSE(SameFrame(*show->getFrame(n), *show->getFrame(n - 1))) << "frame " << n << " stands still";
        int stillFrames = 0, movingFramesAsFiles = 0;
        for (int n = 0; n < show->info().numFrames; ++n) {
            const vcore::FrameRef frame = show->getFrame(n);
            stillFrames += SameFrame(*frame, *frameFiles->getFrame(2));
            movingFramesAsFiles += SameFrame(*frame, *frameFiles->getFrame(1)) || SameFrame(*frame, *frameFiles->getFrame(3));
        }
        EXPECT_GE(stillFrames, 50);
        EXPECT_EQ(movingFramesAsFiles, 0);
        fs::remove_all(workFolder);
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ShowTiming,
                         ::testing::Values(RateCase{29.97, 2997, 100}, RateCase{23.97, 2397, 100}, RateCase{15.0, 15, 1}),
                         [](const ::testing::TestParamInfo<RateCase>& info) {
                             return "fps" + std::to_string(info.param.fpsNum) + "_" + std::to_string(info.param.fpsDen);
                         });

}  // namespace
}  // namespace velora
