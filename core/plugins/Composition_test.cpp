// Whole shows: the scripts the program writes, run by the script engine with the plugin
// libraries, the transition scripts and bg.jpg from the program folder. Frame counts and
// durations are the ones the script language's semantics give; pixels and sound are checked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include "core/avs/ScriptEnvironment.h"
#include "core/avs/ScriptRunner.h"
#include "script/ScriptJobs_test_support.h"
#include "script/ScriptWriters.h"

namespace vcore::plugins {
namespace {

namespace fs = std::filesystem;
using velora::testing::SlidePlan;
using velora::testing::TestJob;

const std::string kProgramFolder = std::string(VELORA_BIN_DIR) + "/";

struct Rgb {
    int r, g, b;
};

// Distinct, mid-bright colours, one per slide, so that every slide is told apart by its centre.
Rgb SlideColour(int k) { return {40 + (k * 97) % 200, 40 + (k * 53 + 80) % 200, 40 + (k * 151 + 20) % 200}; }

struct Yuv {
    int y, u, v;
};

Yuv ToYuv(Rgb c) {  // Rec.601, TV range: how ConvertToYV12 stores the picture
    return {int(std::lround(16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255)),
            int(std::lround(128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255)),
            int(std::lround(128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255))};
}

Yuv CentreOf(const Frame& f) {
    const int x = f.width() / 2, y = f.height() / 2;
    return {f.data(0)[size_t(y) * f.pitch(0) + x], f.data(1)[size_t(y / 2) * f.pitch(1) + x / 2],
            f.data(2)[size_t(y / 2) * f.pitch(2) + x / 2]};
}

bool Shows(const Frame& f, Rgb colour) {
    const Yuv want = ToYuv(colour), got = CentreOf(f);
    return std::abs(want.y - got.y) <= 4 && std::abs(want.u - got.u) <= 4 && std::abs(want.v - got.v) <= 4;
}

// Mean absolute luma difference.
double Difference(const Frame& a, const Frame& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(int(a.data(0)[size_t(y) * a.pitch(0) + x]) - int(b.data(0)[size_t(y) * b.pitch(0) + x]));
    return sum / (a.width() * a.height());
}

// Text in the lower part of the frame: white letters and their black outline. The background
// there is dark blue-grey, never as white as the letters nor as black as the outline.
struct Lettering {
    int white = 0, black = 0;
};

Lettering LetteringOf(const Frame& f) {
    Lettering l;
    for (int y = f.height() * 3 / 4; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) {
            const uint8_t v = f.data(0)[size_t(y) * f.pitch(0) + x];
            l.white += v > 200;
            l.black += v <= 17;
        }
    return l;
}

bool HasSubtitle(const Frame& f) {
    const Lettering l = LetteringOf(f);
    return l.white > 100 && l.black > 100;
}

bool HasNoSubtitle(const Frame& f) {
    const Lettering l = LetteringOf(f);
    return l.white == 0 && l.black < 20;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CompositionTest : public ::testing::Test {
protected:
    // A fresh output folder with one PNG picture per slide, in the slide's colour.
    std::vector<SlidePlan> Slides(const std::string& name, const std::vector<std::pair<int, int>>& frames,
                                  bool subtitles) {
        folder_ = fs::path(VELORA_TEST_TMP) / "composition" / name;
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        std::vector<SlidePlan> plans;
        for (size_t k = 0; k < frames.size(); ++k) {
            const Rgb c = SlideColour(int(k));
            const fs::path picture = folder_ / ("slide" + std::to_string(k) + ".png");
            // Odd sizes on purpose: not every picture is a multiple of 4.
            const std::string command = "convert -size 301x227 \"xc:rgb(" + std::to_string(c.r) + "," +
                                        std::to_string(c.g) + "," + std::to_string(c.b) + ")\" \"" + picture.string() + "\"";
            EXPECT_EQ(std::system(command.c_str()), 0) << command;
            plans.push_back({picture.string(), frames[k].first, frames[k].second,
                             subtitles && k % 2 == 0 ? "Slide " + std::to_string(k + 1) : ""});
        }
        return plans;
    }

    std::string OutputFolder() const { return folder_.string() + "/"; }

    // Writes and renders the image-preparation script: every frame requested once, in order.
    void RunFramePass(const velora::MakeJob& job) {
        ASSERT_EQ(velora::WriteImageScript(job, kProgramFolder, workFolder_), 1);
        LoadedScript pass = LoadScriptFile(workFolder_ + "/velora.avs");
        for (int n = 0; n < pass.clip->info().numFrames; ++n) pass.clip->getFrame(n);
    }

    ClipRef Slideshow(const velora::MakeJob& job) {
        RunFramePass(job);
        EXPECT_EQ(velora::WriteSlideshowScript(job, kProgramFolder, workFolder_), 1);
        show_ = LoadScriptFile(workFolder_ + "/velora.avs");
        return show_.clip;
    }

    ClipRef Preview(const velora::MakeJob& job) {
        RunFramePass(job);
        EXPECT_EQ(velora::WritePreviewScript(job, kProgramFolder, workFolder_), 1);
        show_ = LoadScriptFile(workFolder_ + "/velora.avs");
        return show_.clip;
    }

    fs::path folder_;
    std::string workFolder_;
    LoadedScript show_;
};

// The three-slide show: E = 125, 100, 75 and T = 50, 25, 25 frames at 25 frames per second.
//   d after the opening: still 0 (125) + InCenter (50)                    = 175
//   group k = 2: + still 1 (100) + OutCenter (25)                         = 300
//   the last still: + (75 + 20)                                           = 395
//   rebuilt: d.trim(0,1) (2 frames) + d.trim(1,395) (frames 1..394, 394)  = 396
//   ending: d.trim(2,396) drops the first two frames                      = 394
// Frame m of the result is frame m + 1 of the show: still 0 is 0..123, InCenter 124..173,
// still 1 174..273, OutCenter 274..298, still 2 299..393. Sound: ASFF(394) = 394 * 1920.
TEST_F(CompositionTest, ThreeSlideShowHasTheFramesSoundPicturesAndSubtitlesItsScriptGives) {
    auto plans = Slides("three", {{125, 50}, {100, 25}, {75, 25}}, false);
    plans[0].subtitle = "One";
    plans[1].subtitle = "Two";
    plans[2].subtitle = "Three";
    TestJob job(plans, 25.0, "", OutputFolder());
    ClipRef show = Slideshow(*job.job);
    const VideoInfo& vi = show->info();
    EXPECT_EQ(vi.numFrames, 394);
    EXPECT_EQ(vi.fpsNum, 25u);
    EXPECT_EQ(vi.fpsDen, 1u);
    EXPECT_EQ(vi.width, 720);
    EXPECT_EQ(vi.height, 576);
    EXPECT_EQ(vi.audioRate, 48000);
    EXPECT_EQ(vi.channels, 2);
    EXPECT_EQ(vi.numAudioSamples, 394 * 1920);

    EXPECT_TRUE(Shows(*show->getFrame(62), SlideColour(0)));
    EXPECT_TRUE(Shows(*show->getFrame(223), SlideColour(1)));
    EXPECT_TRUE(Shows(*show->getFrame(346), SlideColour(2)));
    EXPECT_TRUE(Shows(*show->getFrame(393), SlideColour(2)));
    for (auto [before, middle, after] : {std::tuple{100, 148, 200}, std::tuple{250, 286, 320}}) {
        FrameRef transition = show->getFrame(middle);
        EXPECT_GT(Difference(*transition, *show->getFrame(before)), 5.0) << middle;
        EXPECT_GT(Difference(*transition, *show->getFrame(after)), 5.0) << middle;
    }

    // The subtitle file, as the script wrote it while it was loaded. Each subtitle spans its
    // slide's still in the finished show, in whole hundredths: "One" frames 0..123 (0 to 4.96 s),
    // "Two" 174..273 (6.96 to 10.96 s), "Three" 299..393 (11.96 to 15.76 s).
    const std::string format =
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
        "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
        "MarginR, MarginV, Encoding";
    const std::string dialogue = ",Default,NTP,0000,0000,0000,!Effect,{pos(360,504)}";
    EXPECT_EQ(ReadFile(workFolder_ + "/velora.ssa"),
              "\n[Script Info]\nScriptType: v4.00+\nCollisions: Normal\nPlayResX: 384\nPlayResY: 180\n"
              "Timer: 100.0000\n\n[V4+ Styles]\n" + format + "\n"
              "Style: Default,Times New Roman,20,&H00FFFFFF,&H0000FFFF,&H00000000,&H00000000,0,0,0,0,50,50,0,0.00,1,2,"
              "0,2,20,20,20,1\n"
              "\n[Events]\nFormat: Layer, Start, End, Style, Actor, MarginL, MarginR, MarginV, Effect, Text\n\n"
              "Dialogue: 0,00:00:00.00,00:00:04.96" + dialogue + "One\n\n"
              "Dialogue: 0,00:00:06.96,00:00:10.96" + dialogue + "Two\n\n"
              "Dialogue: 0,00:00:11.96,00:00:15.76" + dialogue + "Three\n\n");

    // Drawn during each still (40 ms a frame), not during the transitions between them.
    for (int n : {0, 62, 123, 174, 223, 273, 299, 346, 393}) EXPECT_TRUE(HasSubtitle(*show->getFrame(n))) << n;
    for (int n : {124, 148, 173, 274, 286, 298}) EXPECT_TRUE(HasNoSubtitle(*show->getFrame(n))) << n;
}

// The same show encoded by vcore.exe, judged by ffprobe: 394 frames, 15.76 s, 48000 Hz stereo.
TEST_F(CompositionTest, ThreeSlideShowEncodedByTheConversionCoreHasItsLength) {
    auto plans = Slides("three-encoded", {{125, 50}, {100, 25}, {75, 25}}, true);
    TestJob job(plans, 25.0, "", OutputFolder());
    RunFramePass(*job.job);
    ASSERT_EQ(velora::WriteSlideshowScript(*job.job, kProgramFolder, workFolder_), 1);
    const std::string video = (folder_ / "show.mp4").string();
    const std::string encode = "\"" + kProgramFolder + "vcore.exe\" velora-conversion-core -i \"" + workFolder_ +
                               "/velora.avs\" -vcodec mpeg4 -acodec aac -y \"" + video + "\"";
    ASSERT_EQ(std::system(encode.c_str()), 0) << encode;
    const std::string report = (folder_ / "probe.txt").string();
    const std::string probe = "ffprobe -v error -show_entries stream=codec_type,nb_frames,duration,sample_rate,channels "
                              "-of compact=p=0:nk=0 \"" + video + "\" > \"" + report + "\"";
    ASSERT_EQ(std::system(probe.c_str()), 0);
    const std::string streams = ReadFile(report);
    EXPECT_NE(streams.find("codec_type=video|duration=15.760000|nb_frames=394"), std::string::npos) << streams;
    EXPECT_NE(streams.find("codec_type=audio|sample_rate=48000|channels=2"), std::string::npos) << streams;
}

struct ShowCase {
    const char* name;
    int slides;
    int exposition, transition;
    bool subtitles;
    double frameRate = 25.0;
    uint32_t fpsNum = 25, fpsDen = 1;  // the rate the show is declared at by its AssumeFPS row
};

constexpr ShowCase kShowCases[] = {
    {"one", 1, 50, 25, true},   {"two", 2, 50, 25, false}, {"two-subtitled", 2, 40, 20, true},
    {"five", 5, 30, 15, true},  {"thirty", 30, 10, 6, true},
    // Frames counted at 29.97 and declared at that rate in hundredths, so slides keep their seconds.
    {"ntsc", 3, 30, 15, true, 29.97, 2997, 100},
};

// Frames the script gives: for one slide its still and the transition after it, less the two
// first frames; otherwise every still and transition but the last transition, the last still
// 20 frames longer, one frame doubled by the rebuild and two dropped at the end.
int ExpectedFrames(const ShowCase& c) {
    if (c.slides == 1) return c.exposition + c.transition - 2;
    return (c.slides - 1) * (c.exposition + c.transition) + c.exposition + 20 + 1 - 2;
}

TEST_F(CompositionTest, ShowsOfManySizesEvaluateToTheirLengthWithTheirPictures) {
    for (const ShowCase& c : kShowCases) {
        SCOPED_TRACE(c.name);
        auto plans = Slides(c.name, std::vector<std::pair<int, int>>(c.slides, {c.exposition, c.transition}), c.subtitles);
        TestJob job(plans, c.frameRate, "", OutputFolder());
        ClipRef show = Slideshow(*job.job);
        ASSERT_TRUE(show);
        const VideoInfo& vi = show->info();
        EXPECT_EQ(vi.numFrames, ExpectedFrames(c));
        EXPECT_EQ(vi.fpsNum, c.fpsNum);
        EXPECT_EQ(vi.fpsDen, c.fpsDen);
        EXPECT_EQ(vi.audioRate, 48000);
        EXPECT_EQ(vi.channels, 2);
        // Sound and pictures last equally long, to the frame.
        const double seconds = double(vi.numFrames) * c.fpsDen / c.fpsNum;
        EXPECT_NEAR(double(vi.numAudioSamples) / vi.audioRate, seconds, double(c.fpsDen) / c.fpsNum);
        EXPECT_TRUE(Shows(*show->getFrame(c.exposition / 2), SlideColour(0)));
        EXPECT_TRUE(Shows(*show->getFrame(vi.numFrames - 1), SlideColour(c.slides - 1)));
        // The still of slide k starts at frame k * (E + T) - 1 of the result.
        const int period = c.exposition + c.transition;
        for (int k = 0; k < c.slides - 1; ++k) {
            const int still = std::max(k * period - 1, 0);
            FrameRef outgoing = show->getFrame(still + c.exposition / 2);
            FrameRef incoming = show->getFrame(still + period + c.exposition / 2);
            EXPECT_TRUE(Shows(*outgoing, SlideColour(k))) << k;
            // Stills stand still; the transition after one differs from it and from the next.
            EXPECT_EQ(Difference(*outgoing, *show->getFrame(still + c.exposition - 2)), 0.0) << k;
            FrameRef transition = show->getFrame(k * period - 1 + c.exposition + c.transition / 2);
            EXPECT_GT(Difference(*transition, *outgoing), 2.0) << k;
            EXPECT_GT(Difference(*transition, *incoming), 2.0) << k;
        }
    }
}

// A slide that names a transition gets it after itself: fading through black, the middle of the
// first transition is black all over, where the cycle's first transition shows both slides.
TEST_F(CompositionTest, ASlideNamingFadeBlackFadesThroughBlackAfterIt) {
    for (const char* name : {"FadeBlack", ""}) {
        SCOPED_TRACE(name);
        auto plans = Slides(std::string("named-") + name, {{50, 25}, {50, 25}, {40, 25}}, false);
        plans[0].transitionName = name;
        TestJob job(plans, 25.0, "", OutputFolder());
        ClipRef show = Slideshow(*job.job);
        ASSERT_TRUE(show);
        // The first transition is frames 50..74 of d, 49..73 of the video; 12 of 25 is its middle.
        FrameRef middle = show->getFrame(49 + 12);
        int darkest = 255, lightest = 0;
        for (int y = 0; y < middle->height(); ++y)
            for (int x = 0; x < middle->width(); ++x) {
                const int luma = middle->data(0)[size_t(y) * middle->pitch(0) + x];
                darkest = std::min(darkest, luma);
                lightest = std::max(lightest, luma);
            }
        if (*name) {
            EXPECT_LE(lightest, 16 + 3);
        } else {
            EXPECT_GT(darkest, 16 + 3);
        }
        EXPECT_TRUE(Shows(*show->getFrame(49 + 25 + 25), SlideColour(1)));
    }
}

// Slides of 0 seconds and transitions of 0 seconds: empty stills and empty transitions join in.
TEST_F(CompositionTest, ZeroSecondStillsAndTransitionsStillMakeAShow) {
    auto plans = Slides("zeros", {{0, 25}, {50, 0}, {40, 25}}, true);
    TestJob job(plans, 25.0, "", OutputFolder());
    ClipRef show = Slideshow(*job.job);
    ASSERT_TRUE(show);
    // (0 + 25) + (50 + 0) + 40 + 20, one frame doubled, two dropped.
    ASSERT_EQ(show->info().numFrames, 25 + 50 + 40 + 19);
    for (int n = 0; n < show->info().numFrames; ++n) ASSERT_NE(show->getFrame(n), nullptr) << n;
    EXPECT_TRUE(Shows(*show->getFrame(24 + 25), SlideColour(1)));
    EXPECT_TRUE(Shows(*show->getFrame(show->info().numFrames - 1), SlideColour(2)));
}

// The preview mixes the music into the script: its sound is the music for the whole show,
// looped when the music is shorter, the first transition included.
TEST_F(CompositionTest, PreviewCarriesTheMusicThroughTheWholeShow) {
    for (const char* music : {"tune.mp3", "tune.wma"}) {
        SCOPED_TRACE(music);
        auto plans = Slides(std::string("preview-") + music, {{50, 25}, {40, 20}, {60, 25}}, true);
        const fs::path musicFile = folder_ / music;
        // Three seconds of music for a show of five: the script loops it.
        const std::string command = "ffmpeg -v error -y -f lavfi -i sine=frequency=330:duration=3 -ac 2 -ar 44100 \"" +
                                    musicFile.string() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0);
        TestJob job(plans, 25.0, musicFile.string(), OutputFolder());
        ClipRef show = Preview(*job.job);
        ASSERT_TRUE(show);
        const VideoInfo& vi = show->info();
        EXPECT_EQ(vi.audioRate, 48000);
        EXPECT_EQ(vi.channels, 2);
        EXPECT_GT(vi.numFrames, 100);
        EXPECT_GE(vi.numAudioSamples, int64_t(vi.numFrames) * 1920);
        ASSERT_EQ(vi.sampleType, SampleType::Float);

        const int64_t window = 48000 / 5;
        std::vector<float> samples(size_t(window) * 2);
        int musicWindows = 0;
        for (int64_t at = 0; at + window <= int64_t(vi.numFrames) * 1920; at += window) {
            show->getAudio(samples.data(), at, window);
            const double energy = std::inner_product(samples.begin(), samples.end(), samples.begin(), 0.0);
            const bool quiet = std::sqrt(energy / samples.size()) < 0.02;
            musicWindows += !quiet;
            if (quiet) ADD_FAILURE() << "quiet at sample " << at;
        }
        EXPECT_GT(musicWindows, 20);
    }
}

}  // namespace
}  // namespace vcore::plugins
