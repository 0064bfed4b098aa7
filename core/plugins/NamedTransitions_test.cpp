// The transitions a slide can name, rendered by vcore.exe from two 160x120 pictures and judged
// on the video as ffmpeg decodes it: the dissolve's middle is the mean of both pictures, the
// fade through black is black in its middle, and every wipe and push moves its edge the way
// its name says, a push carrying the outgoing picture along and a wipe leaving it in place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vcore::plugins {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 160, kHeight = 120, kFrames = 7;  // frame 3 of 7 is half of the way
constexpr int kIncomingAbove = 180;                       // luma: the outgoing picture stays below

using Luma = std::vector<uint8_t>;  // one frame's Y plane

class NamedTransitionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(VELORA_TEST_TMP) / "named-transitions" / info->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The outgoing picture darkens toward the top left, more steeply downward than across,
        // so a shift either way shows; the incoming one is flat and light.
        Shell("ffmpeg -v error -y -f lavfi -i \"nullsrc=s=160x120,geq=lum='16+X*0.4+Y*0.7':cb=128:cr=128\" "
              "-frames:v 1 -pix_fmt gray \"" + (dir_ / "outgoing.png").string() + "\"");
        Shell("ffmpeg -v error -y -f lavfi -i color=c=0xE0E0E0:s=160x120 -frames:v 1 \"" +
              (dir_ / "incoming.png").string() + "\"");
    }

    void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

    // The luma of every frame of `last`, after the stills at and bt and ft are set.
    std::vector<Luma> Render(const std::string& name, const std::string& last) {
        const fs::path script = dir_ / (name + ".avs"), video = dir_ / (name + ".avi"), raw = dir_ / (name + ".yuv");
        std::ofstream(script) << "function Still(string file) {\n"
                                 "    return ImageSource(file, 1, 1, 25).ConvertToYV12().Loop("
                              << kFrames << ")\n}\n"
                              << "at = Still(\"" << (dir_ / "outgoing.png").string() << "\")\n"
                              << "bt = Still(\"" << (dir_ / "incoming.png").string() << "\")\n"
                              << "ft = " << kFrames << "\n"
                              << last << "\n";
        Shell("\"" VELORA_BIN_DIR "/vcore.exe\" velora-conversion-core -i \"" + script.string() +
              "\" -vcodec ffv1 -y \"" + video.string() + "\" > /dev/null");
        Shell("ffmpeg -v error -y -i \"" + video.string() + "\" -fps_mode passthrough -f rawvideo -pix_fmt yuv420p \"" +
              raw.string() + "\"");
        std::ifstream in(raw, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t frameBytes = kWidth * kHeight * 3 / 2;
        std::vector<Luma> frames;
        for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes)
            frames.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + kWidth * kHeight));
        return frames;
    }
    std::vector<Luma> Transition(const std::string& name) {
        return Render(name, "Import(\"" VELORA_BIN_DIR "/plugin/" + name + ".avs\")");
    }

    fs::path dir_;
};

uint8_t At(const Luma& f, int x, int y) { return f[size_t(y) * kWidth + x]; }

TEST_F(NamedTransitionsTest, DissolveIsHalfOfEachAndFadeThroughBlackIsBlackInTheMiddle) {
    const Luma outgoing = Render("outgoing", "at").at(0), incoming = Render("incoming", "bt").at(0);
    const std::vector<Luma> dissolve = Transition("Dissolve"), fade = Transition("FadeBlack");
    ASSERT_EQ(dissolve.size(), size_t(kFrames));
    ASSERT_EQ(fade.size(), size_t(kFrames));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_NEAR(At(dissolve[3], x, y), (At(outgoing, x, y) + At(incoming, x, y)) / 2.0, 3) << x << "," << y;
            ASSERT_LE(At(fade[3], x, y), 16 + 3) << x << "," << y;
        }
    // Darker frame by frame into the black, lighter after it, and both pictures seen on the way.
    for (int n = 0; n + 1 < kFrames; ++n) {
        const int here = At(fade[n], 150, 110), next = At(fade[n + 1], 150, 110);
        if (n < 3) EXPECT_LT(next, here) << n;
        else EXPECT_GT(next, here) << n;
        EXPECT_LT(At(dissolve[n], 150, 110), At(dissolve[n + 1], 150, 110)) << n;
    }
    EXPECT_GT(At(fade[0], 150, 110), At(outgoing, 150, 110) / 2);
    EXPECT_GT(At(fade[6], 150, 110), At(incoming, 150, 110) / 2);
}

struct EdgeCase {
    const char* name;
    bool acrossRows;  // the edge runs up and down and moves across, else it runs across and moves up or down
    int way;          // +1: toward the right or the bottom
    bool push;        // the outgoing picture moves with the edge
};

constexpr EdgeCase kEdgeCases[] = {
    {"WipeLeft", true, -1, false}, {"WipeRight", true, +1, false}, {"WipeUp", false, -1, false},
    {"WipeDown", false, +1, false}, {"PushLeft", true, -1, true},   {"PushRight", true, +1, true},
    {"PushUp", false, -1, true},    {"PushDown", false, +1, true},
};

TEST_F(NamedTransitionsTest, WipesAndPushesMoveTheirEdgeTheNamedWay) {
    const Luma outgoing = Render("outgoing", "at").at(0);
    for (const EdgeCase& c : kEdgeCases) {
        SCOPED_TRACE(c.name);
        const std::vector<Luma> frames = Transition(c.name);
        ASSERT_EQ(frames.size(), size_t(kFrames));
        const int length = c.acrossRows ? kWidth : kHeight;
        // Luma at position i of the line through the middle along the motion.
        auto line = [&](const Luma& f, int i) { return c.acrossRows ? At(f, i, kHeight / 2) : At(f, kWidth / 2, i); };
        int previousEdge = c.way > 0 ? 0 : length;
        for (int n = 0; n < kFrames; ++n) {
            // The incoming picture covers one end of the line: the end the edge moves away from.
            std::vector<bool> incoming(length);
            int covered = 0;
            for (int i = 0; i < length; ++i) covered += incoming[i] = line(frames[n], i) > kIncomingAbove;
            ASSERT_GT(covered, 0) << n;
            ASSERT_LT(covered, length) << n;
            const int edge = c.way > 0 ? covered : length - covered;
            for (int i = 0; i < length; ++i) ASSERT_EQ(incoming[i], c.way > 0 ? i < edge : i >= edge) << n << " at " << i;
            EXPECT_EQ(c.way > 0 ? edge > previousEdge : edge < previousEdge, true) << n << ": " << edge;
            previousEdge = edge;
            // Where the outgoing picture still shows, it is in place (wipe) or moved with the edge (push).
            for (int i = 0; i < length; ++i) {
                if (incoming[i]) continue;
                const int source = c.push ? i - c.way * covered : i;
                ASSERT_NEAR(line(frames[n], i), line(outgoing, source), 3) << n << " at " << i;
            }
        }
    }
}

}  // namespace
}  // namespace vcore::plugins
