// vcore.exe as the program starts it: a separate process, judged by exit status, stderr and
// the files it leaves.
#include "core/encode/TestMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
const std::string kCore = std::string(VELORA_BIN_DIR) + "/vcore.exe";

int runCore(const std::string& args, std::string* output = nullptr) {
    return vcore::test::RunCommand("'" + kCore + "' " + args, output);
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

TEST(ConversionCoreCommand, WithoutTheMarkerItPrintsUsageAndExits2) {
    std::string text;
    EXPECT_EQ(runCore("", &text), 2);
    EXPECT_NE(text.find("usage"), std::string::npos);
    EXPECT_EQ(runCore("-i a.avs -y b.mpg", &text), 2);
    EXPECT_EQ(runCore("velora-conversion-cor -i a.avs -y b.mpg", &text), 2);
}

TEST(ConversionCoreCommand, FailuresExitNonZeroWithAMessageAndNoOutput) {
    std::string folder = vcore::test::FreshFolder("cli-errors");
    std::string music = folder + "/music.wav";
    ASSERT_EQ(vcore::test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i sine=d=1 '" + music + "'"), 0);
    std::ofstream(folder + "/empty.avs") << "BlankClip(length=0, width=64, height=48, fps=25)\n";
    struct Case { std::string args, message; };
    const Case cases[] = {
        {"-i '" + music + "' -bogus 3 -y '" + folder + "/a.mp3'", "unrecognised option '-bogus'"},
        {"-i '" + folder + "/missing.wav' -y '" + folder + "/b.mp3'", "missing.wav"},
        {"-i '" + music + "' -acodec nosuch -y '" + folder + "/c.mp3'", "unknown audio codec 'nosuch'"},
        {"-i '" + music + "' -y '" + folder + "/nosuchfolder/d.mp3'", "cannot create"},
        // A container without a picture is no video, with or without sound.
        {"-i '" + folder + "/empty.avs' -y '" + folder + "/e.mp4'", "no frame of video"},
        {"-i '" + music + "' -i '" + folder + "/empty.avs' -y '" + folder + "/f.mp4'", "no frame of video"},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(runCore("velora-conversion-core " + c.args, &text), 1) << c.args;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
    std::vector<std::string> left = filesIn(folder);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"empty.avs", "music.wav"}));
    // And a sound-only encode through the same front end works.
    std::string text;
    EXPECT_EQ(runCore("velora-conversion-core -i '" + music + "' -t 1 -acodec mp2 -ab 128000 -y '" + folder + "/ok.mp2'", &text), 0) << text;
    EXPECT_EQ(vcore::test::DecodeErrors(folder + "/ok.mp2"), "");
}

TEST(ConversionCoreCommand, FramePassRendersEveryFrameOfTheScript) {
    std::string folder = vcore::test::FreshFolder("cli-framepass");
    std::ofstream(folder + "/velora.avs") << "BlankClip(length=7, width=64, height=48, pixel_type=\"RGB32\", color=$336699)\n"
                                          << "ImageWriter(\"" << folder << "/velora\", type=\"ebmp\")\n";
    std::string text;
    // The program's own spacing: two blanks before -y.
    ASSERT_EQ(runCore("velora-conversion-core -i '" + folder + "/velora.avs'  -y '" + folder + "/123.mpg'", &text), 0) << text;
    int written = 0;
    for (const auto& name : filesIn(folder)) written += name.find(".ebmp") != std::string::npos;
    EXPECT_EQ(written, 7);
    EXPECT_EQ(vcore::test::DecodeErrors(folder + "/123.mpg"), "");
}

TEST(ConversionCoreCommand, FinalEncodeTakesThePictureFromTheScriptAndTheSoundFromTheMusic) {
    std::string folder = vcore::test::FreshFolder("cli-final");
    std::string music = folder + "/music.wav", script = folder + "/velora.avs";
    ASSERT_EQ(vcore::test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i sine=f=500:d=4 -ac 2 '" + music + "'"), 0);
    std::ofstream(script) << "BlankClip(length=50, width=320, height=240, pixel_type=\"YV12\", fps=25)\n";
    std::string out = folder + "/777.mp4", text;
    ASSERT_EQ(runCore("velora-conversion-core -i '" + music + "' -i '" + script + "'  -t 5  -b 384000 -s 352x240 -r 23.97 "
                      "-aspect 4:3 -ab 56000 -ac 2 -ar 44100.00 -vol 256 -vcodec mpeg4 -acodec libfaac -profile aac_low "
                      "-qmin 10 -qmax 51 -maxrate 768k -bufsize 10M -y '" + out + "'", &text), 0) << text;
    vcore::test::ProbedFile probe = vcore::test::Probe(out);
    ASSERT_TRUE(probe.ok);
    ASSERT_NE(probe.stream("video"), nullptr);
    ASSERT_NE(probe.stream("audio"), nullptr);
    EXPECT_EQ(probe.stream("video")->width, 352);
    EXPECT_NEAR(probe.stream("video")->duration, 2.0, 0.1);  // the script's 50 frames
    EXPECT_NEAR(probe.stream("audio")->duration, 4.0, 0.1);  // the music, within -t
    EXPECT_GT(vcore::test::MeanVolumeDb(out), -40);           // the tone, not silence
    EXPECT_EQ(vcore::test::DecodeErrors(out), "");
}

TEST(ConversionCoreCommand, AScriptErrorIsReportedAndNothingIsWritten) {
    std::string folder = vcore::test::FreshFolder("cli-script-error");
    std::ofstream(folder + "/velora.avs") << "BlankClip(length=5)\nNoSuchFilter()\n";
    std::string text;
    EXPECT_EQ(runCore("velora-conversion-core -i '" + folder + "/velora.avs' -y '" + folder + "/1.mpg'", &text), 1);
    EXPECT_NE(text.find("velora.avs"), std::string::npos) << text;
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"velora.avs"});
}

struct ProgressBlock {
    long frame = -1, total = -1;
    std::string state;
};

// The blocks of a progress report, each taken at its "progress" line.
std::vector<ProgressBlock> readProgress(const std::string& path) {
    std::vector<ProgressBlock> blocks;
    std::ifstream in(path);
    ProgressBlock block;
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "frame") block.frame = std::stol(value);
        if (key == "total_frames") block.total = std::stol(value);
        if (key == "progress") {
            block.state = value;
            blocks.push_back(block);
            block = {};
        }
    }
    return blocks;
}

// The program reads -progress to show how far a making has got, so the report must count the
// frames the run really encodes (-t included) and end with "progress=end" only for a finished file.
TEST(ConversionCoreCommand, ProgressCountsTheEncodedFramesUpToTheEnd) {
    std::string folder = vcore::test::FreshFolder("cli-progress");
    std::ofstream(folder + "/show.avs") << "BlankClip(length=300, width=64, height=48, pixel_type=\"YV12\", fps=25)\n";
    struct Case {
        const char* name;
        std::string target, redirect, limit;
        long total;
    };
    const Case cases[] = {
        {"file", folder + "/file.progress", "", "", 300},
        {"pipe", "pipe:3", " 3>'" + folder + "/pipe.progress'", "", 300},
        {"limited by -t", folder + "/limited.progress", "", " -t 4", 100},
    };
    for (const Case& c : cases) {
        const std::string report = c.target.rfind("pipe:", 0) == 0 ? folder + "/pipe.progress" : c.target;
        std::string text;
        ASSERT_EQ(runCore("velora-conversion-core -i '" + folder + "/show.avs'" + c.limit + " -progress '" + c.target +
                              "' -vcodec mpeg4 -y '" + folder + "/out.mp4'" + c.redirect,
                          &text),
                  0)
            << c.name << ": " << text;
        const std::vector<ProgressBlock> blocks = readProgress(report);
        ASSERT_GE(blocks.size(), 3u) << c.name;
        EXPECT_EQ(blocks.front().frame, 0) << c.name;
        for (size_t k = 0; k < blocks.size(); ++k) {
            EXPECT_EQ(blocks[k].total, c.total) << c.name << " block " << k;
            if (k > 0) {
                EXPECT_GE(blocks[k].frame, blocks[k - 1].frame) << c.name << " block " << k;
            }
            EXPECT_EQ(blocks[k].state, k + 1 == blocks.size() ? "end" : "continue") << c.name << " block " << k;
        }
        EXPECT_EQ(blocks.back().frame, c.total) << c.name;
    }

    // A run that fails on its frames (their writer has no folder) ends its report without
    // "progress=end".
    std::ofstream(folder + "/broken.avs") << "BlankClip(length=50, width=64, height=48, pixel_type=\"RGB32\")\n"
                                          << "ImageWriter(\"" << folder << "/missing/velora\", type=\"ebmp\")\n";
    std::string text;
    EXPECT_EQ(runCore("velora-conversion-core -i '" + folder + "/broken.avs' -progress '" + folder +
                          "/broken.progress' -y '" + folder + "/broken.mpg'",
                      &text),
              1)
        << text;
    for (const ProgressBlock& block : readProgress(folder + "/broken.progress")) EXPECT_NE(block.state, "end") << text;
}

// The music comes through a pipe that the test feeds slowly, so the core is surely half way
// through its output when it is stopped.
TEST(ConversionCoreCommand, AStoppedEncodeLeavesNoOutputFile) {
    for (int signal : {SIGTERM, SIGKILL}) {
        std::string folder = vcore::test::FreshFolder("cli-killed-" + std::to_string(signal));
        std::string pipe = folder + "/music.wav", output = folder + "/show.mp3";
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        pid_t child = fork();
        if (child == 0) {
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2);
            execl(kCore.c_str(), kCore.c_str(), "velora-conversion-core", "-i", pipe.c_str(), "-acodec", "libmp3lame", "-y",
                  output.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int feed = open(pipe.c_str(), O_WRONLY);
        ASSERT_GE(feed, 0);
        // A WAV header announcing a long sound, then two seconds of it.
        const int rate = 8000;
        uint32_t dataBytes = 0x7fff0000;
        auto put32 = [&](std::string& s, uint32_t v) { for (int k = 0; k < 4; ++k) s += char((v >> (8 * k)) & 0xff); };
        auto put16 = [&](std::string& s, uint16_t v) { s += char(v & 0xff); s += char(v >> 8); };
        std::string header = "RIFF";
        put32(header, dataBytes + 36);
        header += "WAVEfmt ";
        put32(header, 16); put16(header, 1); put16(header, 1); put32(header, rate); put32(header, rate * 2); put16(header, 2); put16(header, 16);
        header += "data";
        put32(header, dataBytes);
        // Enough sound for the core to identify the stream and start writing; then the pipe
        // stays open and silent, so the core waits half way.
        std::signal(SIGPIPE, SIG_IGN);
        std::thread writer([feed, header] {
            std::string body(rate * 2, '\x10');
            if (write(feed, header.data(), header.size()) != ssize_t(header.size())) return;
            for (int second = 0; second < 30; ++second)
                if (write(feed, body.data(), body.size()) != ssize_t(body.size())) return;
        });
        bool started = false;
        for (int k = 0; k < 200 && !started; ++k) {
            for (const auto& name : filesIn(folder)) started = started || name.find(".partial-") != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(started);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        writer.join();
        close(feed);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_FALSE(fs::exists(output));
        if (signal == SIGTERM) {
            EXPECT_EQ(filesIn(folder), std::vector<std::string>{"music.wav"});
        }
    }
}

}  // namespace
