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
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <turbojpeg.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
const std::string kCore = std::string(VELORA_BIN_DIR) + "/vcore.exe";

// The core's path is single-quoted for the shell, the arguments go in unquoted, and the result is
// RunCommand's, which the tests compare with exit codes.
int runCore(const std::string& args, std::string* output = nullptr) {
    return vcore::test::RunCommand("'" + kCore + "' " + args, output);
}

// One run of vcore.exe under a watchdog: a hang is killed and reported, never waited for.
struct WatchedRun {
    // Stays -1 when the child was ended by a signal or killed as hung.
    int exitCode = -1;  // -1: it did not exit by itself
    int signal = 0;
    bool hung = false;
    // The child's ru_maxrss, which Linux reports in kilobytes.
    long peakKilobytes = 0;
    std::string output;  // stdout and stderr
};

// The child sends stdout and stderr to core-output.txt in the folder and runs the core with the
// marker as its first argument, exiting with 127 if exec fails. The parent polls every 20 ms and
// reads the log only after the child is reaped.
WatchedRun runCoreWatched(const std::vector<std::string>& args, const std::string& folder) {
    const std::string log = folder + "/core-output.txt";
    WatchedRun run;
    pid_t child = fork();
    if (child == 0) {
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        std::vector<char*> argv{const_cast<char*>(kCore.c_str()), const_cast<char*>("velora-conversion-core")};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(kCore.c_str(), argv.data());
        _exit(127);
    }
    // Generous: these runs take a second or two; only a hang comes near it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    int status = 0;
    rusage usage{};
    // wait4 returns 0 while the child runs. Past the deadline the child is killed and reaped with
    // a blocking wait, so its status and usage are still filled in.
    while (wait4(child, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            run.hung = true;
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.peakKilobytes = usage.ru_maxrss;
    std::ifstream in(log);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// A listening socket on the loopback: whether anything tried to connect to it.
class Listener {
public:
    // Binds to port 0 on the loopback, so the system picks a free port, then reads it back with
    // getsockname. On any failure port_ stays 0, which the tests assert against.
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(fd_, 8) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~Listener() { if (fd_ >= 0) close(fd_); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    int port() const { return port_; }
    // A zero-timeout poll: a listening socket turns readable when a connection is waiting, so this
    // reports any attempt made before the call without blocking.
    bool contacted() const {
        pollfd p{fd_, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A WAV file of 16-bit mono samples at any rate, written byte by byte (ffmpeg refuses odd rates).
std::string wavFile(uint32_t rate, uint32_t samples) {
    // Builds the 44-byte header: RIFF size of 36 plus the data, then a 16-byte fmt chunk for PCM,
    // mono, the given rate, rate * 2 bytes a second, 2-byte blocks and 16 bits. So wavFile(1,
    // 8000) is 8000 seconds of sound in 16000 data bytes.
    std::string wav;
    auto put32 = [&](uint32_t v) { for (int k = 0; k < 4; ++k) wav += char((v >> (8 * k)) & 0xff); };
    auto put16 = [&](uint16_t v) { wav += char(v & 0xff); wav += char(v >> 8); };
    wav += "RIFF";
    put32(36 + samples * 2);
    wav += "WAVEfmt ";
    put32(16); put16(1); put16(1); put32(rate); put32(rate * 2); put16(2); put16(16);
    wav += "data";
    put32(samples * 2);
    // Samples alternate 0x2000 and 0xe000, read as signed 16-bit values a square wave of plus and
    // minus 8192.
    for (uint32_t k = 0; k < samples; ++k) put16(uint16_t(k % 2 ? 0x2000 : 0xe000));
    return wav;
}

// A small progressive JPEG whose frame header claims width x height: the headers promise a
// picture that the data never holds.
std::string progressiveJpegClaiming(int width, int height) {
    // A 16 x 16 grey picture is compressed as progressive, 4:2:0, quality 75; any failure gives an
    // empty string.
    std::vector<unsigned char> pixels(16 * 16 * 3, 0x80);
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjhandle tj = tjInitCompress();
    int rc = tjCompress2(tj, pixels.data(), 16, 0, 16, TJPF_RGB, &jpeg, &size, TJSAMP_420, 75, TJFLAG_PROGRESSIVE);
    tjDestroy(tj);
    if (rc != 0) return "";
    std::string bytes(reinterpret_cast<char*>(jpeg), size);
    tjFree(jpeg);
    // This is the first progressive frame header. After its two marker bytes come a 2-byte length
    // and a 1-byte precision, so the height sits at +5 and the width at +7, each big-endian in 16
    // bits, which 30000 and 45000 both fit.
    const size_t sof = bytes.find("\xff\xc2");
    if (sof == std::string::npos) return "";
    bytes[sof + 5] = char(height >> 8); bytes[sof + 6] = char(height & 0xff);
    bytes[sof + 7] = char(width >> 8); bytes[sof + 8] = char(width & 0xff);
    return bytes;
}

// The start of an interlaced PNG whose header claims width x height (the rest never comes).
std::string interlacedPngClaiming(uint32_t width, uint32_t height) {
    // The 8-byte signature, then a chunk length of 13 and IHDR; the explicit length keeps the zero
    // bytes.
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) png += char((v >> shift) & 0xff);
    png += std::string("\x08\x02\0\0\x01", 5);  // 8-bit RGB, interlaced
    png += std::string(4, '\0');                     // the checksum, not checked before the size
    return png;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // Searching resumes after the inserted text, so a replacement that contains from is not
    // replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    // File names only, in the directory's own unspecified order.
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

TEST(ConversionCoreCommand, WithoutTheMarkerItPrintsUsageAndExits2) {
    std::string text;
    EXPECT_EQ(runCore("", &text), 2);
    EXPECT_NE(text.find("usage"), std::string::npos);
    // The marker is compared exactly: a command without it and one with it a letter short both
    // count as usage errors.
    EXPECT_EQ(runCore("-i a.avs -y b.mpg", &text), 2);
    EXPECT_EQ(runCore("velora-conversion-cor -i a.avs -y b.mpg", &text), 2);
}

TEST(ConversionCoreCommand, FailuresExitNonZeroWithAMessageAndNoOutput) {
    std::string folder = vcore::test::FreshFolder("cli-errors");
    std::string music = folder + "/music.wav";
    // One second of sine from ffmpeg's lavfi source is the sound input for the cases below.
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
    // Only the two fixtures remain, so no failing case left an output or temporary file.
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
    // One picture file per frame of the 7-frame clip shows that the frame pass pulled every frame.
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
    // The script is 50 frames at 25 fps, 2 seconds, and the tone is 4 seconds, shorter than -t 5,
    // so each stream keeps its own length.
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
    // -1 means the block had no such key.
    long frame = -1, total = -1;
    std::string state;
};

// The blocks of a progress report, each taken at its "progress" line.
std::vector<ProgressBlock> readProgress(const std::string& path) {
    std::vector<ProgressBlock> blocks;
    std::ifstream in(path);
    ProgressBlock block;
    // Key=value lines are gathered until a progress line closes the block. Lines without = are
    // skipped, and keys after the last progress line are dropped. A non-numeric frame or
    // total_frames makes stol throw.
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
    // 300 frames at 25 fps is 12 seconds, so -t 4 limits the encode to 100 frames.
    const Case cases[] = {
        {"file", folder + "/file.progress", "", "", 300},
        {"pipe", "pipe:3", " 3>'" + folder + "/pipe.progress'", "", 300},
        {"limited by -t", folder + "/limited.progress", "", " -t 4", 100},
    };
    for (const Case& c : cases) {
        // For pipe:3, the shell's 3> redirect sends the core's descriptor 3 to pipe.progress,
        // which is then read like the file cases.
        const std::string report = c.target.rfind("pipe:", 0) == 0 ? folder + "/pipe.progress" : c.target;
        std::string text;
        ASSERT_EQ(runCore("velora-conversion-core -i '" + folder + "/show.avs'" + c.limit + " -progress '" + c.target +
                              "' -vcodec mpeg4 -y '" + folder + "/out.mp4'" + c.redirect,
                          &text),
                  0)
            << c.name << ": " << text;
        const std::vector<ProgressBlock> blocks = readProgress(report);
        // There must be at least a first, a middle and an end block. Totals stay constant, frames
        // never go back, only the last block says end, and its frame equals the total.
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
    // An empty report passes too; what fails is any block marked end.
    for (const ProgressBlock& block : readProgress(folder + "/broken.progress")) EXPECT_NE(block.state, "end") << text;
}

// Scripts, pictures and music made to break the core: each is refused with a message that says
// why, quickly and without a crash, a hang or the machine's memory. In the fixtures and
// arguments, DIR is the test's folder and PORT a port on which nobody answers but the test.
TEST(ConversionCoreCommand, HostileInputsAreRefusedWithAMessage) {
    const std::string show = "BlankClip(length=25, width=64, height=48, pixel_type=\"YV12\", fps=25)\n";
    const std::string plugin = "LoadPlugin(\"" + std::string(VELORA_BIN_DIR) + "/mpaSource.dll\")\n";
    // Segments on the port the Listener holds, with no end tag, so the playlist reads as live.
    const std::string networkPlaylist = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"
                                        "#EXTINF:2,\nhttp://127.0.0.1:PORT/a.ts\n#EXTINF:2,\nhttp://127.0.0.1:PORT/b.ts\n";
    using Files = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* label;
        Files files;                         // name, text
        std::string make;                    // a shell command run in the folder, if any
        std::vector<std::string> arguments;  // after the marker; the output is added
        std::vector<std::string> message;    // parts of what the core prints
    };
    const Case cases[] = {
        {"a script that imports itself", {{"self.avs", "BlankClip()\nImport(\"self.avs\")\n"}}, "",
         {"-i", "DIR/self.avs"}, {"recursion too deep", "self.avs, line 2"}},
        {"a script that evaluates itself", {{"eval.avs", "s = \"Eval(s)\"\nEval(s)\n"}}, "",
         {"-i", "DIR/eval.avs"}, {"recursion too deep", "eval.avs, line 2"}},
        {"a blank clip 2^30 pixels wide, resized down",
         {{"wide.avs", "BlankClip(width=1073741824, height=2, pixel_type=\"RGB32\")\nLanczosResize(64, 48)\n"}}, "",
         {"-i", "DIR/wide.avs"}, {"BlankClip: a frame of 1073741824 x 2 pixels is larger than the core can make", "wide.avs, line 1"}},
        {"a resize to 2^30 rows and back",
         {{"tall.avs", "BlankClip(width=64, height=48, pixel_type=\"RGB32\")\nLanczosResize(64, 1073741824)\nLanczosResize(64, 48)\n"}},
         "", {"-i", "DIR/tall.avs"}, {"LanczosResize: a frame of 64 x 1073741824 pixels is larger", "tall.avs, line 2"}},
        {"a live playlist of local segments as music", {{"show.avs", show}},
         "ffmpeg -nostdin -v error -f lavfi -i sine=d=4 -c:a aac -f hls -hls_time 1 -hls_flags omit_endlist live.m3u8",
         {"-i", "DIR/live.m3u8", "-i", "DIR/show.avs"}, {"DIR/live.m3u8", "playlist"}},
        {"a live playlist of network segments as music", {{"net.m3u8", networkPlaylist}, {"show.avs", show}}, "",
         {"-i", "DIR/net.m3u8", "-i", "DIR/show.avs"}, {"DIR/net.m3u8", "playlist"}},
        {"a web address as music", {{"show.avs", show}}, "",
         {"-i", "http://127.0.0.1:PORT/music.mp3", "-i", "DIR/show.avs"}, {"music.mp3", "not a file on this computer"}},
        {"a playlist read by a script's MPASource",
         {{"list.m3u8", networkPlaylist}, {"mpa.avs", plugin + "MPASource(\"list.m3u8\")\n"}}, "",
         {"-i", "DIR/mpa.avs"}, {"list.m3u8", "playlist"}},
        {"music at 1 Hz", {{"slow.wav", wavFile(1, 8000)}, {"show.avs", show}}, "",
         {"-i", "DIR/slow.wav", "-i", "DIR/show.avs"}, {"slow.wav", "sample rate of 1 Hz", "1000 Hz"}},
        {"a progressive JPEG claiming 30000 x 30000 pixels",
         {{"huge.jpg", progressiveJpegClaiming(30000, 30000)},
          {"picture.avs", "ImageSource(\"huge.jpg\", end=10, pixel_type=\"RGB32\").LanczosResize(720, 576)\n"}}, "",
         {"-i", "DIR/picture.avs"}, {"huge.jpg", "30000 x 30000", "more than this program allows"}},
        {"two progressive JPEGs claiming 45000 x 45000 pixels",
         {{"a.jpg", progressiveJpegClaiming(45000, 45000)}, {"b.jpg", progressiveJpegClaiming(45000, 45000)},
          {"picture.avs", "ImageSource(\"a.jpg\", end=10, pixel_type=\"RGB32\").LanczosResize(720, 576) + "
                          "ImageSource(\"b.jpg\", end=10, pixel_type=\"RGB32\").LanczosResize(720, 576)\n"}}, "",
         {"-i", "DIR/picture.avs"}, {".jpg", "45000 x 45000", "more than this program allows"}},
        {"an interlaced PNG claiming 2^31 - 1 pixels each way",
         {{"huge.png", interlacedPngClaiming(0x7fffffff, 0x7fffffff)},
          {"picture.avs", "ImageSource(\"huge.png\", end=10, pixel_type=\"RGB32\").LanczosResize(720, 576)\n"}}, "",
         {"-i", "DIR/picture.avs"}, {"huge.png", "2147483647 x 2147483647", "more than this program allows"}},
        {"a playlist named as a script's picture",
         {{"list.m3u8", networkPlaylist}, {"picture.avs", "ImageSource(\"list.m3u8\", end=10, pixel_type=\"RGB32\")\n"}}, "",
         {"-i", "DIR/picture.avs"}, {"list.m3u8", "playlist"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own folder, numbered by its position in the array.
        std::string folder = vcore::test::FreshFolder(std::string("cli-hostile-") + std::to_string(&c - cases));
        // A fresh listener per case. Its port replaces PORT in fixture texts and arguments, and
        // the folder replaces DIR in arguments and expected messages.
        Listener listener;
        ASSERT_NE(listener.port(), 0);
        const std::string port = std::to_string(listener.port());
        for (const auto& [name, text] : c.files) std::ofstream(folder + "/" + name) << replaced(text, "PORT", port);
        if (!c.make.empty()) {
            // The make command runs in the folder, so its output files land beside the fixtures.
            ASSERT_EQ(vcore::test::RunCommand("cd '" + folder + "' && " + c.make), 0) << c.make;
        }
        std::vector<std::string> args;
        for (const auto& a : c.arguments) args.push_back(replaced(replaced(a, "DIR", folder), "PORT", port));
        args.insert(args.end(), {"-y", folder + "/out.mp4"});
        WatchedRun run = runCoreWatched(args, folder);
        // The run must end by itself with status 1 and print every message part. It must also make
        // no connection to the listener and leave no output.
        EXPECT_FALSE(run.hung);
        EXPECT_EQ(run.signal, 0) << run.output;
        EXPECT_EQ(run.exitCode, 1) << run.output;
        for (const auto& part : c.message) EXPECT_NE(run.output.find(replaced(part, "DIR", folder)), std::string::npos) << run.output;
        EXPECT_FALSE(listener.contacted());
        EXPECT_FALSE(fs::exists(folder + "/out.mp4"));
        // An ordinary run of the core takes a few tens of MB.
        EXPECT_LT(run.peakKilobytes, 300 * 1024);
    }
}

// The music comes through a pipe that the test feeds slowly, so the core is surely half way
// through its output when it is stopped.
TEST(ConversionCoreCommand, AStoppedEncodeLeavesNoOutputFile) {
    // SIGTERM can be caught and SIGKILL cannot; with both, the final output name must not appear.
    for (int signal : {SIGTERM, SIGKILL}) {
        std::string folder = vcore::test::FreshFolder("cli-killed-" + std::to_string(signal));
        std::string pipe = folder + "/music.wav", output = folder + "/show.mp3";
        // A FIFO as the music: the core's reads block until the test writes.
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        pid_t child = fork();
        if (child == 0) {
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 2);
            execl(kCore.c_str(), kCore.c_str(), "velora-conversion-core", "-i", pipe.c_str(), "-acodec", "libmp3lame", "-y",
                  output.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Blocks until the core opens the FIFO for reading.
        int feed = open(pipe.c_str(), O_WRONLY);
        ASSERT_GE(feed, 0);
        // A WAV header announcing a long sound, then two seconds of it.
        const int rate = 8000;
        // 0x7fff0000 data bytes at 8000 Hz, 16-bit mono, announce about 134,000 seconds, far more
        // than is ever sent.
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
            // Each write is one second of sound, rate * 2 bytes. Writes block once the pipe is
            // full until the core reads, and the loop stops at the first short or failed write.
            std::string body(rate * 2, '\x10');
            if (write(feed, header.data(), header.size()) != ssize_t(header.size())) return;
            for (int second = 0; second < 30; ++second)
                if (write(feed, body.data(), body.size()) != ssize_t(body.size())) return;
        });
        bool started = false;
        // Waits up to 200 x 20 ms, 4 seconds, for a name containing .partial-, the sign that the
        // core has begun writing its output.
        for (int k = 0; k < 200 && !started; ++k) {
            for (const auto& name : filesIn(folder)) started = started || name.find(".partial-") != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(started);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(child, signal);
        int status = 0;
        // The core is reaped before the writer is joined; the writer's pending write only fails
        // once the core's read end is gone.
        waitpid(child, &status, 0);
        writer.join();
        close(feed);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_FALSE(fs::exists(output));
        // Only SIGTERM can be handled, so only then must the partial file be gone too; after
        // SIGKILL only the final name is checked.
        if (signal == SIGTERM) {
            EXPECT_EQ(filesIn(folder), std::vector<std::string>{"music.wav"});
        }
    }
}

}  // namespace
