#include "core/plugins/TextSubClip.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/plugins/TestClips.h"

namespace vcore::plugins {
namespace {

namespace fs = std::filesystem;
using testing::PixelAt;

// Laid out as the composition script writes its subtitle file: an empty first line, the style
// Format line joined from two pieces, a {pos(...)} block without a backslash before the text,
// times whose last part counts frames.
constexpr const char* kSubtitleFile =
    "\n"
    "[Script Info]\nScriptType: v4.00+\nCollisions: Normal\nPlayResX: 384\nPlayResY: 180\nTimer: 100.0000\n\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
    "MarginR, MarginV, Encoding\n"
    "Style: Default,Times New Roman,20,&H00FFFFFF,&H0000FFFF,&H00000000,&H00000000,0,0,0,0,50,50,0,0.00,1,2,0,2,"
    "20,20,20,1\n"
    "\n[Events]\nFormat: Layer, Start, End, Style, Actor, MarginL, MarginR, MarginV, Effect, Text\n\n"
    "Dialogue: 0,00:00:01.00,00:00:02.00,Default,NTP,0000,0000,0000,!Effect,{pos(360,504)}WWWW MMMM\n\n";

class TextSubClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(VELORA_TEST_TMP) / "textsub";
        fs::create_directories(folder_);
        // One file per test: test processes run side by side.
        file_ = (folder_ / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".ssa")).string();
        std::ofstream(file_) << kSubtitleFile;
    }
    ClipRef Grey(PixelType type) {
        // Mid grey, so that both the white text and its black outline stand out.
        const bool rgb = type == PixelType::RGB32;
        return std::make_shared<testing::FlatClip>(720, 576, type, 100,
                                                   rgb ? testing::Flat{{128, 128, 128, 0}} : testing::Flat{{126, 128, 128, 0}});
    }
    fs::path folder_;
    std::string file_;
};

struct Census {
    int bright = 0, dark = 0, upperChanged = 0;
};

Census Count(const Frame& f, int step, uint8_t grey) {
    Census c;
    for (int y = 0; y < f.height(); ++y)
        for (int x = 0; x < f.width(); ++x) {
            const uint8_t v = PixelAt(f, 0, x * step, y);
            if (y < f.height() / 2) {
                c.upperChanged += v != grey;
                continue;
            }
            c.bright += v > 200;
            c.dark += v < 50;
        }
    return c;
}

TEST_F(TextSubClipTest, DrawsWhiteTextWithDarkOutlineLowDuringItsTimeOnly) {
    for (PixelType type : {PixelType::YV12, PixelType::RGB32}) {
        const int step = type == PixelType::RGB32 ? 4 : 1;
        const uint8_t grey = type == PixelType::RGB32 ? 128 : 126;
        TextSubClip sub(Grey(type), file_, -1);
        // 25 frames per second: the event spans frames 25 to 49.
        for (int n : {0, 24, 50, 99}) {
            const Census c = Count(*sub.getFrame(n), step, grey);
            EXPECT_EQ(c.bright + c.dark, 0) << n;
        }
        for (int n : {25, 37, 49}) {
            const Census c = Count(*sub.getFrame(n), step, grey);
            EXPECT_GT(c.bright, 200) << n;
            EXPECT_GT(c.dark, 200) << n;
            EXPECT_EQ(c.upperChanged, 0) << n;
        }
    }
}

// A frame is drawn again only when the picture under it or the subtitle over it changes: the
// same subtitle on a new picture is drawn on that picture, and a picture whose subtitle has
// ended shows none, whatever order the frames are asked for in.
TEST_F(TextSubClipTest, ReusesADrawnFrameOnlyWhilePictureAndSubtitleStayTheSame) {
    // Grey 126 up to frame 29, grey 90 from frame 30; the event spans frames 25 to 49.
    struct TwoPictures : Clip {
        ClipRef first, second;
        const VideoInfo& info() const override { return first->info(); }
        FrameRef getFrame(int n) override { return n < 30 ? first->getFrame(n) : second->getFrame(n); }
        void getAudio(void*, int64_t, int64_t) override {}
    };
    auto two = std::make_shared<TwoPictures>();
    two->first = Grey(PixelType::YV12);
    two->second = std::make_shared<testing::FlatClip>(720, 576, PixelType::YV12, 100, testing::Flat{{90, 128, 128, 0}});
    TextSubClip sub(two, file_, -1);
    struct Step {
        int frame;
        uint8_t grey;
        bool text;
    } steps[] = {{25, 126, true}, {26, 126, true}, {35, 90, true}, {36, 90, true}, {27, 126, true},
                 {50, 90, false}, {36, 90, true}, {10, 126, false}, {11, 126, false}, {28, 126, true}};
    for (const Step& step : steps) {
        const FrameRef frame = sub.getFrame(step.frame);
        const Census c = Count(*frame, 1, step.grey);
        EXPECT_EQ(c.upperChanged, 0) << "frame " << step.frame << " is not drawn on its own picture";
        if (step.text) {
            EXPECT_GT(c.bright, 200) << step.frame;
            EXPECT_GT(c.dark, 200) << step.frame;
        } else {
            EXPECT_EQ(c.bright + c.dark, 0) << step.frame;
        }
    }
    // While nothing changes, the drawn frame itself comes back rather than a new copy.
    EXPECT_EQ(sub.getFrame(40), sub.getFrame(41));
}

TEST_F(TextSubClipTest, DrawsSubRipFilesToo) {
    const std::string srt = (folder_ / "DrawsSubRipFilesToo.SRT").string();
    std::ofstream(srt) << "1\n00:00:01,000 --> 00:00:02,000\nWWWW MMMM\n\n";
    TextSubClip sub(Grey(PixelType::YV12), srt, -1);
    EXPECT_EQ(Count(*sub.getFrame(10), 1, 126).bright, 0);
    const Census during = Count(*sub.getFrame(30), 1, 126);
    EXPECT_GT(during.bright, 200);
    EXPECT_GT(during.dark, 200);
}

TEST_F(TextSubClipTest, FrameTimesFollowTheFrameRate) {
    struct Case {
        uint32_t num, den;
        double fps;
        int frame;
        int64_t ms;
    } cases[] = {
        {25, 1, -1, 1, 40}, {25, 1, -1, 25, 1000}, {30000, 1001, -1, 1, 33}, {30000, 1001, -1, 30, 1001},
        {25, 1, 10.0, 3, 300}, {25, 1, 0, 2, 80},
    };
    for (const Case& c : cases) {
        auto clip = std::make_shared<testing::FlatClip>(16, 16, PixelType::YV12, 10, testing::Flat{{16, 128, 128, 0}});
        VideoInfo vi = clip->info();
        vi.fpsNum = c.num;
        vi.fpsDen = c.den;
        // A clip with the case's frame rate.
        struct RateClip : Clip {
            ClipRef inner;
            VideoInfo vi;
            const VideoInfo& info() const override { return vi; }
            FrameRef getFrame(int n) override { return inner->getFrame(n); }
            void getAudio(void*, int64_t, int64_t) override {}
        };
        auto rated = std::make_shared<RateClip>();
        rated->inner = clip;
        rated->vi = vi;
        TextSubClip sub(rated, file_, c.fps);
        EXPECT_EQ(sub.frameTimeMs(c.frame), c.ms) << c.num << "/" << c.den << " fps " << c.fps << " frame " << c.frame;
    }
}

// Bytes the C heap hands out right now, small blocks and mapped ones.
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A long show draws hundreds of different events once each. What the renderer keeps of them must
// stay bounded well below what a frame cache holds, whatever the number of events.
TEST_F(TextSubClipTest, ManyDistinctEventsKeepTheHeapBounded) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator does not report through mallinfo2";
#endif
    constexpr int kEvents = 150;
    std::ostringstream file;
    file << "[Script Info]\nScriptType: v4.00+\nPlayResX: 384\nPlayResY: 180\n\n[V4+ Styles]\n"
            "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
            "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
            "MarginL, MarginR, MarginV, Encoding\n"
            "Style: Default,Times New Roman,40,&H00FFFFFF,&H0000FFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,0.00,1,"
            "3,2,2,10,10,10,1\n\n[Events]\nFormat: Layer, Start, End, Style, Actor, MarginL, MarginR, MarginV, Effect, "
            "Text\n";
    // One event per second, so frame 25 k + 12 (25 per second) shows event k alone.
    for (int k = 0; k < kEvents; ++k) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "Dialogue: 0,0:%02d:%02d.00,0:%02d:%02d.00,Default,,0000,0000,0000,,Slide %d, a walk by the river\n",
                      k / 60, k % 60, (k + 1) / 60, (k + 1) % 60, k + 1);
        file << line;
    }
    std::ofstream(file_) << file.str();
    auto grey = std::make_shared<testing::FlatClip>(1920, 1080, PixelType::YV12, 25 * kEvents,
                                                    testing::Flat{{126, 128, 128, 0}});
    TextSubClip sub(grey, file_, -1);
    // The first event warms up the fonts and the glyphs every event shares.
    ASSERT_GT(Count(*sub.getFrame(12), 1, 126).bright, 200);
    const size_t before = HeapInUse();
    size_t peak = before;
    for (int k = 1; k < kEvents; ++k) {
        FrameRef frame = sub.getFrame(25 * k + 12);
        ASSERT_GT(Count(*frame, 1, 126).bright, 200) << k;
        frame.reset();
        peak = std::max(peak, HeapInUse());
    }
    EXPECT_LT(peak - before, size_t(48) << 20);
}

TEST_F(TextSubClipTest, MissingFileIsNamedInTheError) {
    const std::string missing = (folder_ / "absent.ssa").string();
    try {
        TextSubClip sub(Grey(PixelType::YV12), missing, -1);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "TextSub: Can't open \"" + missing + "\"");
    }
}

}  // namespace
}  // namespace vcore::plugins
