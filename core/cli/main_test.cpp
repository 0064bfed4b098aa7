// vcore.exe as the program starts it: a separate process, judged by exit status, stderr and
// the files it leaves.
#include "core/encode/TestMedia.h"

#include <gtest/gtest.h>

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
    struct Case { std::string args, message; };
    const Case cases[] = {
        {"-i '" + music + "' -bogus 3 -y '" + folder + "/a.mp3'", "unrecognised option '-bogus'"},
        {"-i '" + folder + "/missing.wav' -y '" + folder + "/b.mp3'", "missing.wav"},
        {"-i '" + music + "' -acodec nosuch -y '" + folder + "/c.mp3'", "unknown audio codec 'nosuch'"},
        {"-i '" + music + "' -y '" + folder + "/nosuchfolder/d.mp3'", "cannot create"},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(runCore("velora-conversion-core " + c.args, &text), 1) << c.args;
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"music.wav"});
    // And a sound-only encode through the same front end works.
    std::string text;
    EXPECT_EQ(runCore("velora-conversion-core -i '" + music + "' -t 1 -acodec mp2 -ab 128000 -y '" + folder + "/ok.mp2'", &text), 0) << text;
    EXPECT_EQ(vcore::test::DecodeErrors(folder + "/ok.mp2"), "");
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
