// The player as the preview starts it: a separate program, run on small scripts.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct PlayerRun {
    int exitCode = -1;
    std::string errors;  // stderr
    double seconds = 0;
};

class VplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::path(VELORA_TEST_TMP) / "vplay" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }

    fs::path writeScript(const std::string& name, const std::string& text) const {
        const fs::path path = folder_ / name;
        std::ofstream(path) << text;
        return path;
    }

    // `environment` is put before the player on an `env` command line: `-u NAME` or NAME=VALUE.
    PlayerRun run(const std::string& environment, const std::string& arguments) const {
        const fs::path errors = folder_ / "stderr.txt";
        const std::string command = "timeout 60 env " + environment + " '" + std::string(VELORA_BIN_DIR) +
                                    "/vplay' " + arguments + " >/dev/null 2>'" + errors.string() + "'";
        const auto begin = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        PlayerRun result;
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::stringstream text;
        text << std::ifstream(errors).rdbuf();
        result.errors = text.str();
        return result;
    }

    // A 2.4 s show of 60 frames with 48 kHz sound that leaves a file behind for each frame the
    // player pulls through the engine.
    fs::path showThatRecordsItsFrames() const {
        return writeScript("show.avs", "BlankClip(length=60, width=64, height=48, pixel_type=\"YV12\", fps=25, "
                                       "audio_rate=48000, color=$3366CC)\nImageWriter(\"" +
                                           (folder_ / "shot").string() + "\")\n");
    }

    int framesWritten() const {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(folder_))
            if (entry.path().filename().string().rfind("shot", 0) == 0) ++count;
        return count;
    }

    fs::path folder_;
};

const std::string kNoDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
const std::string kStandInDisplay = "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy";

TEST_F(VplayTest, WithoutADisplayAFrameLimitStillPullsTheFramesAndSoundThroughTheEngine) {
    const PlayerRun result = run(kNoDisplay, "--frames 12 '" + showThatRecordsItsFrames().string() + "'");
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    // 12 frames of 1920 samples at 25 frames per second and 48 kHz.
    EXPECT_NE(result.errors.find("vplay: 12 frames produced without a display, 23040 sound samples"),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(framesWritten(), 12);
}

TEST_F(VplayTest, PlaysInAWindowAtTheClipsFrameRateAndStopsAtTheFrameLimit) {
    struct Case {
        const char* options;
        const char* summary;
    };
    // With sound the sound device sets the pace, without it the timer: 30 frames take 1.2 s
    // either way.
    const Case cases[] = {
        {"--frames 30", "vplay: 30 frames shown on dummy, 57600 sound samples"},
        {"--frames 30 --no-audio", "vplay: 30 frames shown on dummy, 0 sound samples"},
    };
    const fs::path script = showThatRecordsItsFrames();
    for (const Case& c : cases) {
        const PlayerRun result = run(kStandInDisplay, std::string(c.options) + " '" + script.string() + "'");
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_NE(result.errors.find(c.summary), std::string::npos) << result.errors;
        EXPECT_GE(result.seconds, 1.1) << c.options;
        EXPECT_LT(result.seconds, 10.0) << c.options;
    }
}

TEST_F(VplayTest, AClipShorterThanTheFrameLimitEndsWithTheClip) {
    const fs::path script = writeScript("short.avs", "BlankClip(length=5, width=32, height=32, fps=25)\n");
    for (const std::string& environment : {kNoDisplay, kStandInDisplay}) {
        const PlayerRun result = run(environment, "--frames 500 '" + script.string() + "'");
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_TRUE(std::regex_search(result.errors, std::regex("vplay: 5 frames (produced|shown)"))) << result.errors;
    }
}

TEST_F(VplayTest, FailuresExitWithOneAndAMessageThatSaysWhy) {
    const fs::path broken = writeScript("broken.avs", "a = BlankClip(length=10)\nb = a +\n");
    const fs::path valid = writeScript("valid.avs", "BlankClip(length=10, width=32, height=32)\n");
    struct Case {
        std::string environment;
        std::string arguments;
        std::regex message;
    };
    const Case cases[] = {
        // A script error names the file and the line, as the engine reports it.
        {kStandInDisplay, "'" + broken.string() + "'", std::regex("vplay: Script error[\\s\\S]*broken\\.avs, line 2")},
        {kStandInDisplay, "'" + (folder_ / "gone.avs").string() + "'", std::regex("vplay: .*gone\\.avs.*no such file")},
        // Without a display and without a frame limit there is nothing sensible to do.
        {kNoDisplay, "'" + valid.string() + "'", std::regex("vplay: no display to play on")},
    };
    for (const Case& c : cases) {
        const PlayerRun result = run(c.environment, c.arguments);
        EXPECT_EQ(result.exitCode, 1) << c.arguments << "\n" << result.errors;
        EXPECT_TRUE(std::regex_search(result.errors, c.message)) << result.errors;
    }
}

TEST_F(VplayTest, AWrongCommandLineExitsWithTwoAndTheUsage) {
    const PlayerRun result = run(kNoDisplay, "--frames");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.errors.find("usage: vplay"), std::string::npos) << result.errors;
}

// Runs `shellCommand` under a fresh X server; returns its stdout.
std::string UnderXvfb(const std::string& shellCommand) {
    const std::string command = "timeout 60 xvfb-run -a sh -c '" + shellCommand + "' 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
        pclose(pipe);
    }
    return output;
}

bool HasXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

TEST_F(VplayTest, PlaysOnARealXServer) {
    if (!HasXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path script = showThatRecordsItsFrames();
    // The X11 client libraries (D-Bus, the GL driver) keep a few allocations until the process
    // ends; leak checking of sanitized builds is left to the runs on stand-in drivers above.
    const std::string output = UnderXvfb("ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0 SDL_AUDIODRIVER=dummy \"" +
                                         std::string(VELORA_BIN_DIR) +
                                         "/vplay\" --frames 10 \"" + script.string() + "\" 2>&1; echo exit=$?");
    EXPECT_NE(output.find("vplay: 10 frames shown on x11"), std::string::npos) << output;
    EXPECT_NE(output.find("exit=0"), std::string::npos) << output;
    EXPECT_EQ(framesWritten(), 10);
}

TEST_F(VplayTest, OnARealDisplayAScriptErrorIsAlsoShownInAMessageBox) {
    // The preview starts the player from the program's window, where nobody reads stderr.
    if (!HasXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path broken = writeScript("broken.avs", "b = +\n");
    // The box waits for a click: look for its window, then end the player.
    const std::string output = UnderXvfb(
        "SDL_AUDIODRIVER=dummy \"" + std::string(VELORA_BIN_DIR) + "/vplay\" \"" + broken.string() +
        "\" 2>/dev/null & player=$!; "
        "for i in $(seq 100); do xwininfo -root -tree | grep -q \"\\\"vplay\\\"\" && { echo box; break; }; sleep 0.1; done; "
        "kill -9 $player");
    EXPECT_NE(output.find("box"), std::string::npos) << output;
}

}  // namespace
