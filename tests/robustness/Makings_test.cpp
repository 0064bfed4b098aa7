// Makings that meet: two into one output folder at the same moment or a little apart, a making
// killed outright, an output folder inside an earlier making's work folder. Each making owns
// its work folder for its whole run, no video is ever replaced, and a refusal says why.
#include <signal.h>

#include <fstream>
#include <thread>

#include "RobustRun.h"

namespace robust {
namespace {

constexpr const char* kInUse = "Another making is using the work folder";

class Makings : public RobustTest {
protected:
    std::vector<std::string> Show(int slides, int seconds) {
        std::vector<std::string> lines;
        const char* colours[] = {"red", "lime", "blue", "yellow"};
        for (int k = 0; k < slides; ++k) {
            const std::string colour = colours[k % 4];
            const fs::path picture = folder_ / (colour + ".png");
            if (!fs::exists(picture)) SmallPicture(colour + ".png", colour);
            lines.push_back(picture.string() + "\t" + std::to_string(seconds) + "\t0");
        }
        return lines;
    }
    // velora --batch with its own slides file, so two runs can go at once.
    RunResult BatchNamed(const std::string& name, const std::vector<std::string>& lines, const fs::path& output,
                         const RunOptions& options = {}) {
        const fs::path slides = folder_ / (name + ".slides");
        std::ofstream file(slides, std::ios::binary);
        for (const std::string& line : lines) file << line << '\n';
        file.close();
        return RunProgram({(kProgramFolder / "velora").string(), "--batch", slides.string(), "--output", output.string(),
                           "--format", "4"},
                          options);
    }
    static std::string Printed(const RunResult& run) { return run.out.substr(0, run.out.find('\n')); }
    // The blue of the middle of the video's picture at `seconds`: the last slides are blue or
    // yellow, never black, in a video whose making was not disturbed.
    static std::vector<int> ColourAt(const std::string& video, double seconds) {
        const std::string rgb = ShellOutput("ffmpeg -v error -ss " + std::to_string(seconds) + " -i " + Quoted(video) +
                                            " -vf crop=8:8:92:68,scale=1:1 -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
        if (rgb.size() != 3) return {};
        return {uint8_t(rgb[0]), uint8_t(rgb[1]), uint8_t(rgb[2])};
    }
};

// The second making starts while the first renders its frames: it is refused at once, and the
// first one's video is whole to its last slide.
TEST_F(Makings, ASecondMakingIntoTheSameFolderIsRefusedWhileTheFirstRuns) {
    SKIP_UNLESS_BUILT();
    const fs::path output = folder_ / "out";
    const std::vector<std::string> show = Show(12, 2);  // the last slide is yellow
    RunResult first, second;
    std::thread firstMaking([&] { first = BatchNamed("first", show, output); });
    // Until the first making's work folder holds its script.
    for (int i = 0; i < 3000 && !fs::exists(output / "velora" / "velora.avs"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(output / "velora" / "velora.avs"));
    second = BatchNamed("second", Show(2, 1), output);
    firstMaking.join();

    ExpectCleanFailure(second, output, {fs::path(Printed(first)).filename().string()});
    EXPECT_NE(second.err.find(kInUse), std::string::npos) << second.err;
    EXPECT_NE(second.err.find((output / "velora").string()), std::string::npos) << second.err;

    ExpectVideoMade(first, output);
    const std::vector<int> last = ColourAt(Printed(first), 23);
    ASSERT_EQ(last.size(), 3u);
    EXPECT_GT(last[0], 150);
    EXPECT_GT(last[1], 150);
    EXPECT_LT(last[2], 100);
}

// Started in the same instant: whichever gets the folder makes its video, the other is refused
// or comes after it, and no two makings ever print the same file.
TEST_F(Makings, MakingsStartedTogetherNeverShareAFile) {
    SKIP_UNLESS_BUILT();
    const fs::path output = folder_ / "out";
    fs::create_directories(output);
    const std::vector<std::string> show = Show(3, 1);
    constexpr int kMakings = 3;
    std::vector<RunResult> runs(kMakings);
    std::vector<std::thread> threads;
    for (int k = 0; k < kMakings; ++k)
        threads.emplace_back([&, k] { runs[k] = BatchNamed("show" + std::to_string(k), show, output); });
    for (std::thread& t : threads) t.join();

    std::vector<std::string> videos;
    for (const RunResult& run : runs) {
        EXPECT_FALSE(run.timedOut);
        if (run.exitCode == 0) {
            ExpectVideoMade(run, output);
            videos.push_back(Printed(run));
        } else {
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_NE(run.err.find(kInUse), std::string::npos) << run.err;
        }
    }
    ASSERT_FALSE(videos.empty()) << "one of them must get the folder";
    std::sort(videos.begin(), videos.end());
    EXPECT_EQ(std::adjacent_find(videos.begin(), videos.end()), videos.end()) << "two makings wrote one file";
    // Nothing but the videos: no empty reservation, no half video, no work folder.
    EXPECT_EQ(Entries(output).size(), videos.size());
}

// A making killed outright leaves its work folder, but not its claim on it.
TEST_F(Makings, AKilledMakingDoesNotBlockTheNext) {
    SKIP_UNLESS_BUILT();
    const fs::path output = folder_ / "out";
    bool killed = false;
    RunOptions options;
    options.whileRunning = [&](pid_t velora, const std::string&) {
        if (!fs::exists(output / "velora" / "velora.avs")) return true;
        killed = kill(-velora, SIGKILL) == 0;
        return false;
    };
    const RunResult crashed = BatchNamed("crashed", Show(8, 2), output, options);
    ASSERT_TRUE(killed);
    EXPECT_EQ(crashed.signal, SIGKILL);
    ExpectVideoMade(BatchNamed("next", Show(2, 1), output), output);
}

// A failed making keeps its work folder X/velora for its log. Making a video into it, or into a
// folder below it, would hand that video to the next making into X, which deletes the work
// folder with everything in it: such an output folder is refused.
TEST_F(Makings, AnOutputFolderInsideAnEarlierWorkFolderIsRefused) {
    SKIP_UNLESS_BUILT();
    const fs::path output = folder_ / "out";
    std::ofstream(folder_ / "empty.jpg");  // refused by the frame pass: the work folder stays
    const RunResult failed = BatchNamed("failed", {(folder_ / "empty.jpg").string() + "\t1\t1"}, output);
    ASSERT_EQ(failed.exitCode, 1) << failed.err;
    ASSERT_TRUE(fs::exists(output / "velora" / ".velora-work-folder"));

    for (const fs::path& inside : {output / "velora", output / "velora" / "videos"}) {
        const std::vector<std::string> before = Entries(inside);
        const RunResult run = BatchNamed("inside", Show(2, 1), inside);
        ExpectCleanFailure(run, inside, before);
        EXPECT_EQ(Entries(inside), before);
        EXPECT_NE(run.err.find("The output folder " + inside.string() + "/ is inside " + (output / "velora").string() +
                               ", the work folder of an earlier making"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(inside / "velora")) << "a work folder inside the work folder";
    }
    // The folder itself is as good as ever.
    ExpectVideoMade(BatchNamed("outside", Show(2, 1), output), output);
}

}  // namespace
}  // namespace robust
