/*
 * Runs the whole encode in process on clips built in code, then checks the written files with
 * ffprobe-based helpers. The encode helper parses a command line into settings the way the program
 * does. It takes the music file, or else the clip's own sound, as the sound, then calls RunEncode
 * and can collect its notes. A table-driven test walks every family, video entry and audio entry
 * and builds the command line the program would. It checks container, brand, codecs, size, rate
 * and decode errors, and writes a Markdown table of results. Other tests measure durations,
 * loudness in half-second windows, the order in which frames are requested, and what a failed
 * encode leaves on disk.
 */
#include "core/encode/EncodeJob.h"

#include "core/encode/OptionWords.h"
#include "core/encode/TestMedia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace vcore {
namespace {

namespace fs = std::filesystem;
using test::TestClip;
using test::TestClipShape;

// Splits on whitespace with no quoting, so no word in a test command line may contain a space.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Runs the core in process on a clip made in code; music, when given, is the sound.
void encode(const std::string& line, ClipRef clip, const std::string& music = "", std::vector<std::string>* notes = nullptr) {
    EncodeSettings settings = ParseOptionWords(words(line));
    EncodeInputs inputs;
    inputs.picture = clip;
    // Music from a file takes the place of the clip's own sound; musicPath is what lets RunEncode
    // reopen the file when the music is looped.
    if (!music.empty()) {
        inputs.sound = OpenSoundFile(music);
        inputs.musicPath = music;
    } else if (clip && clip->info().hasAudio())
        inputs.sound = ClipSound(clip);
    // Notes are dropped unless the caller passed a vector to collect them.
    RunEncode(settings, inputs, [&](const std::string& n) {
        if (notes) notes->push_back(n);
    });
}

// A 160x120 clip of the given frame count; tone sets the amplitude of its test sound, and the
// silence test relies on passing 0.
ClipRef smallShow(int frames = 10, double tone = 0.3) {
    return std::make_shared<TestClip>(TestClipShape{.width = 160, .height = 120, .frames = frames, .toneAmplitude = tone});
}

// Any entry whose name contains .partial- is an unfinished output left behind; the tests expect
// none after success or failure.
bool hasPartialFiles(const std::string& folder) {
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".partial-") != std::string::npos) return true;
    return false;
}

// ---- Every family x video codec x audio codec of the option lists, with the family's defaults
// and codec rules applied, as the program writes the command line.

struct VideoEntry {
    // Names the row in labels; for disc entries it is also the word written after -target.
    const char* entry;
    // nullptr marks a disc entry, which commandLine builds from -target rather than from codec
    // words.
    const char* codecWords;  // %A stands for the audio codec words
    int videoKbps, width, height;
    const char* rate;
    // Written as -ab <kbps>000 -ac 2 -ar <rate>.00 unless the audio entry gives its own words.
    int audioKbps, sampleRate;
    const char* extension;
    const char* expectVideo;
    int expectWidth, expectHeight;
    const char* expectRate;  // "" : not checked
    int expectSampleRate;    // 0: the asked one
};

// expectAudio can differ from the asked codec: AVI is expected to store pcm_s16be as pcm_s16le.
struct AudioEntry {
    const char* entry;
    const char* codecWords;
    const char* expectAudio;
    // AMR-NB uses this to ask for 12.20k at 8000 Hz mono, the only shape its encoder accepts.
    const char* audioWordsOverride;  // "" : the family's -ab/-ac/-ar
    int expectChannels, expectSampleRate;  // 0: the asked one
};

// An empty expectFormat makes the test derive the container from the output extension through
// formatOf.
struct Family {
    const char* name;
    const char* expectFormat;
    std::vector<VideoEntry> videos;
    std::vector<AudioEntry> audios;
};

// ffprobe gives this one demuxer name for MP4, MOV and 3GP files alike, so the brand check is what
// tells them apart.
const char* const kMp4Format = "mov,mp4,m4a,3gp,3g2,mj2";

std::vector<Family> families() {
    // Big-endian PCM is expected back as pcm_s16le from the AVI muxer; the other codecs come out
    // as asked.
    std::vector<AudioEntry> aviAudio = {{"mp3", "libmp3lame", "mp3", "", 0, 0},
                                        {"mp2", "mp2", "mp2", "", 0, 0},
                                        {"pcm_s16le", "pcm_s16le", "pcm_s16le", "", 0, 0},
                                        {"pcm_s16be", "pcm_s16be", "pcm_s16le", "", 0, 0}};
    std::vector<AudioEntry> discAudio = {{"ac3", "ac3", "ac3", "", 0, 0}, {"mp2", "mp2", "mp2", "", 0, 0}};
    std::vector<AudioEntry> aacLow = {{"aac", "libfaac", "aac", "", 0, 0}};
    // Every disc entry asks for 23.97 fps and 112 kb/s sound; the target then fixes the frame rate
    // and resamples, e.g. pal-dvd asks for 44100 Hz and is expected at 48000.
    auto disc = [](const char* name, const char* codec, int kbps, int w, int h, int ar, const char* rate, int expectAr) {
        return VideoEntry{name, nullptr, kbps, w, h, "23.97", 112, ar, ".mpg", codec, w, h, rate, expectAr};
    };
    std::vector<VideoEntry> discVideos = {
        disc("pal-vcd", "mpeg1video", 1150, 352, 288, 24000, "25/1", 44100),
        disc("ntsc-vcd", "mpeg1video", 1150, 352, 240, 24000, "30000/1001", 44100),
        disc("pal-svcd", "mpeg2video", 1500, 480, 576, 24000, "25/1", 44100),
        disc("ntsc-svcd", "mpeg2video", 1500, 480, 480, 24000, "30000/1001", 44100),
        disc("pal-dvd", "mpeg2video", 6000, 720, 576, 44100, "25/1", 48000),
        disc("ntsc-dvd", "mpeg2video", 6000, 720, 480, 44100, "30000/1001", 48000),
    };
    // Disc entries carry no codec words, which makes commandLine write -target with the entry name
    // instead.
    for (auto& v : discVideos) v.codecWords = nullptr;
    return {
        {"1 AVI", "avi",
         {{"xvid", "-vcodec libxvid -vtag xvid -acodec %A", 1150, 352, 240, "23.97", 112, 44100, ".avi", "mpeg4", 352, 240, "", 0},
          {"divx", "-vcodec mpeg4 -vtag divx -acodec %A", 1150, 480, 480, "23.97", 112, 44100, ".avi", "mpeg4", 480, 480, "", 0},
          {"msmpeg4", "-vcodec msmpeg4 -vtag MP43 -acodec %A", 1150, 352, 240, "23.97", 112, 44100, ".avi", "msmpeg4v3", 352, 240, "", 0},
          {"mjpeg", "-vcodec mjpeg -acodec %A", 1150, 352, 240, "23.97", 112, 44100, ".avi", "mjpeg", 352, 240, "", 0}},
         aviAudio},
        {"2 Windows Media", "asf",
         {{"wmv2", "-vcodec wmv2 -acodec %A", 1150, 352, 240, "23.97", 112, 44100, ".wmv", "wmv2", 352, 240, "", 0},
          {"wmv1", "-vcodec wmv1 -acodec %A", 1150, 352, 240, "23.97", 112, 44100, ".wmv", "wmv1", 352, 240, "", 0},
          {"msmpeg4", "-vcodec msmpeg4 -acodec %A", 1150, 352, 240, "23.97", 112, 44100, ".asf", "msmpeg4v3", 352, 240, "", 0},
          {"msmpeg4v2", "-vcodec msmpeg4v2 -acodec %A", 1150, 352, 240, "23.97", 112, 44100, ".asf", "msmpeg4v2", 352, 240, "", 0}},
         {{"wmav2", "wmav2", "wmav2", "", 0, 0}, {"wmav1", "wmav1", "wmav1", "", 0, 0}}},
        {"3 DVD/VCD/SVCD", "mpeg", discVideos, discAudio},
        {"4 iPod", kMp4Format,
         {{"h264", "-vcodec libx264 -acodec %A -profile aac_low -qmin 10 -qmax 51 -maxrate 768k -bufsize 10M", 192, 352, 240,
           "23.97", 64, 44100, ".mp4", "h264", 352, 240, "24000/1001", 0},
          {"mpeg4", "-vcodec mpeg4 -acodec %A -profile aac_low -qmin 10 -qmax 51 -maxrate 768k -bufsize 10M", 384, 352, 240,
           "23.97", 56, 44100, ".mp4", "mpeg4", 352, 240, "24000/1001", 0}},
         aacLow},
        {"5 MP4 player", "",
         {{"h264", "-vcodec libx264 -acodec %A", 256, 192, 144, "29.97", 56, 44100, ".mp4", "h264", 192, 144, "30000/1001", 0},
          {"xvid", "-vcodec libxvid -acodec %A", 900, 352, 240, "29.97", 112, 24000, ".avi", "mpeg4", 352, 240, "", 0},
          {"mpeg4", "-vcodec mpeg4 -acodec %A", 256, 192, 144, "29.97", 112, 44100, ".mp4", "mpeg4", 192, 144, "", 0}},
         {{"aac", "libfaac -profile aac_low", "aac", "", 0, 0}, {"mp3", "libmp3lame", "mp3", "", 0, 0}, {"mp2", "mp2", "mp2", "", 0, 0}}},
        {"6 Flash", "",
         {{"swf", "-f swf -acodec %A", 1150, 480, 480, "23.97", 112, 44100, ".swf", "flv1", 480, 480, "", 0},
          {"flv", "-vcodec flv -acodec %A", 1150, 480, 480, "23.97", 112, 44100, ".flv", "flv1", 480, 480, "", 0}},
         {{"mp3", "libmp3lame", "mp3", "", 0, 0}}},
        {"7 QuickTime", "mov,mp4,m4a,3gp,3g2,mj2",
         {{"xvid", "-vcodec libxvid -acodec %A", 1150, 352, 240, "23.97", 112, 44100, ".mov", "mpeg4", 352, 240, "", 0},
          {"divx", "-vcodec mpeg4 -acodec %A", 1150, 352, 240, "23.97", 112, 44100, ".mov", "mpeg4", 352, 240, "", 0},
          {"h264", "-vcodec libx264 -acodec %A", 1150, 480, 480, "23.97", 112, 44100, ".mov", "h264", 480, 480, "", 0},
          {"h263p", "-vcodec h263p -acodec %A", 1150, 352, 240, "23.97", 112, 44100, ".mov", "h263", 352, 240, "", 0}},
         {{"aac", "libfaac", "aac", "", 0, 0}, {"pcm_alaw", "pcm_alaw", "pcm_alaw", "", 0, 0},
          {"pcm_s16le", "pcm_s16le", "pcm_s16le", "", 0, 0}, {"pcm_s16be", "pcm_s16be", "pcm_s16be", "", 0, 0}}},
        {"8 PSP", kMp4Format,
         {{"h264", "-vcodec libx264 -acodec %A -profile aac_low -f psp -bufsize 10M -maxrate 1500k -g 250 -coder 1", 384, 352,
           240, "29.97", 56, 44100, ".mp4", "h264", 352, 240, "30000/1001", 0},
          {"mpeg4", "-vcodec mpeg4 -acodec %A -profile aac_low -f psp -bufsize 10M -maxrate 1500k -g 250 -coder 1", 512, 352,
           240, "29.97", 56, 22050, ".mp4", "mpeg4", 352, 240, "30000/1001", 0}},
         aacLow},
        {"9 Cell phone", kMp4Format,
         {{"mpeg4", "-vcodec mpeg4 -acodec %A -f 3gp", 512, 192, 144, "15.00", 56, 11025, ".3gp", "mpeg4", 192, 144, "15/1", 0},
          {"h263", "-vcodec h263 -acodec %A -f 3gp", 512, 176, 144, "15.00", 80, 44100, ".3gp", "h263", 176, 144, "15/1", 0}},
         {{"aac", "libfaac -profile aac_low", "aac", "", 0, 0},
          {"amr_nb", "libamr_nb", "amr_nb", "-ab 12.20k -ac 1 -ar 8000.00", 1, 8000}}},
    };
}

std::string formatOf(const std::string& extension) {
    if (extension == ".avi") return "avi";
    if (extension == ".swf") return "swf";
    if (extension == ".flv") return "flv";
    return kMp4Format;
}

// The brand an ISO-family file declares tells which of its containers -f or the name chose.
std::string expectedBrand(const VideoEntry& v) {
    std::string words = v.codecWords ? v.codecWords : "";
    // Checked before the extension, because the cell-phone and PSP entries write .3gp or .mp4
    // names while -f picks the 3gp and psp brands.
    if (words.find("-f 3gp") != std::string::npos) return "3gp";
    if (words.find("-f psp") != std::string::npos) return "MSNV";
    if (std::string(v.extension) == ".mov") return "qt";
    if (std::string(v.extension) == ".mp4") return "isom";
    // An empty brand is a prefix of every string, so non-ISO containers always pass the brand
    // check.
    return "";
}

// MP4 files keep MPEG-1 sound of every layer under one object type, which ffprobe names mp3;
// the layer II frames inside are what was asked for and decode as such.
std::string expectedAudioName(const VideoEntry& v, const AudioEntry& a) {
    if (std::string(a.expectAudio) == "mp2" && std::string(v.extension) == ".mp4") return "mp3";
    return a.expectAudio;
}

std::string commandLine(const VideoEntry& v, const AudioEntry& a, const std::string& output) {
    std::ostringstream line;
    // For AVI xvid with mp3 the line reads -i show.avs -t 3 -b 1150000 -s 352x240 -r 23.97 -aspect
    // 4:3 -ab 112000 -ac 2 -ar 44100.00 -vol 256 -vcodec libxvid -vtag xvid -acodec libmp3lame -y
    // <output>.
    line << "-i show.avs -t 3 -b " << v.videoKbps << "000 -s " << v.width << "x" << v.height << " -r " << v.rate
         << " -aspect 4:3 ";
    // A non-empty override replaces the whole -ab/-ac/-ar group.
    if (*a.audioWordsOverride)
        line << a.audioWordsOverride;
    else
        line << "-ab " << v.audioKbps << "000 -ac 2 -ar " << v.sampleRate << ".00";
    line << " -vol 256 ";
    if (v.codecWords) {
        std::string words = v.codecWords;
        // Every template holds exactly one %A; without one, find would return npos and replace
        // would throw std::out_of_range.
        words.replace(words.find("%A"), 2, a.codecWords);
        line << words;
    } else {
        // Disc entries name no video codec: the target word chooses it, followed by -mbd 2 -qmin
        // 2.
        line << "-target " << v.entry << " -acodec " << a.codecWords << " -mbd 2 -qmin 2";
    }
    line << " -y " << output;
    return line.str();
}

TEST(FinalEncode, EveryFamilyVideoAndAudioEntryGivesAPlayableFile) {
    std::string folder = test::FreshFolder("matrix");
    std::ostringstream table;
    table << "| family | video | audio | container | video stream | audio stream | result |\n|---|---|---|---|---|---|---|\n";
    for (const Family& family : families()) {
        for (const VideoEntry& v : family.videos) {
            for (const AudioEntry& a : family.audios) {
                std::string label = std::string(family.name) + " / " + v.entry + " / " + a.entry;
                // A short name from the label's hash, with the entry's extension, so the file name
                // picks the container unless -f says otherwise.
                std::string output = folder + "/" + std::to_string(std::hash<std::string>{}(label) % 100000) + v.extension;
                std::string line = commandLine(v, a, output);
                SCOPED_TRACE(label + ": " + line);
                std::string failure;
                // The failure is recorded rather than rethrown, so one broken combination fails
                // its own row and the loop goes on to the rest.
                try {
                    encode(line, smallShow());
                } catch (const std::exception& e) {
                    failure = e.what();
                }
                EXPECT_EQ(failure, "");
                // Probed even after a failure so the table shows whatever was written.
                test::ProbedFile probe = test::Probe(output);
                const test::ProbedStream* video = probe.stream("video");
                const test::ProbedStream* audio = probe.stream("audio");
                std::string expectFormat = *family.expectFormat ? family.expectFormat : formatOf(v.extension);
                // Audio entry first, then video entry, then the asked rate: AMR-NB expects 8000,
                // pal-dvd 48000, and the MP4 player's xvid entry its asked 24000.
                int expectRate = a.expectSampleRate ? a.expectSampleRate : v.expectSampleRate ? v.expectSampleRate : v.sampleRate;
                int expectChannels = a.expectChannels ? a.expectChannels : 2;
                // A row counts as good only when the encode threw nothing, ffprobe read the file,
                // and the file has both a video and an audio stream.
                bool good = failure.empty() && probe.ok && video && audio;
                EXPECT_TRUE(good);
                if (good) {
                    EXPECT_EQ(probe.formatName, expectFormat);
                    // rfind(prefix, 0) == 0 tests that the major brand starts with the expected
                    // one, so a brand with a version suffix still matches.
                    EXPECT_EQ(probe.majorBrand.rfind(expectedBrand(v), 0), 0u) << probe.majorBrand;
                    EXPECT_EQ(video->codecName, v.expectVideo);
                    EXPECT_EQ(video->width, v.expectWidth);
                    EXPECT_EQ(video->height, v.expectHeight);
                    if (*v.expectRate) {
                        EXPECT_EQ(video->frameRate, v.expectRate);
                    }
                    EXPECT_EQ(audio->codecName, expectedAudioName(v, a));
                    EXPECT_EQ(audio->channels, expectChannels);
                    EXPECT_EQ(audio->sampleRate, expectRate);
                    std::string errors = test::DecodeErrors(output);
                    EXPECT_EQ(errors, "");
                    // Recomputed from the same checks so the table's ok matches what the EXPECTs
                    // above decided.
                    good = probe.formatName == expectFormat && probe.majorBrand.rfind(expectedBrand(v), 0) == 0 && video->codecName == v.expectVideo &&
                           video->width == v.expectWidth && video->height == v.expectHeight && audio->codecName == expectedAudioName(v, a) &&
                           audio->channels == expectChannels && audio->sampleRate == expectRate && errors.empty();
                }
                table << "| " << family.name << " | " << v.entry << " | " << a.entry << " | " << probe.formatName
                      << (probe.majorBrand.empty() ? "" : " (" + probe.majorBrand + ")") << " | "
                      << (video ? video->codecName + " " + std::to_string(video->width) + "x" + std::to_string(video->height) + " " + video->frameRate : "-")
                      << " | "
                      << (audio ? audio->codecName + " " + std::to_string(audio->sampleRate) + " Hz " + std::to_string(audio->channels) + " ch" : "-")
                      << " | " << (good ? "ok" : "FAILED " + failure) << " |\n";
            }
        }
    }
    // Every run in the matrix, passing or failing, must leave no unfinished file behind.
    EXPECT_FALSE(hasPartialFiles(folder));
    // The Markdown table is written beside the outputs so it can be read after the run.
    std::ofstream(folder + "/matrix.md") << table.str();
}

// ---- Duration, music, volume, frame rate

TEST(FinalEncode, DurationLimitCutsPictureAndSound) {
    std::string out = test::FreshFolder("duration") + "/cut.mp4";
    // 75 frames at 25 fps last 3 s; -t 1 must cut both streams to 1 s.
    encode("-i show.avs -t 1 -vcodec mpeg4 -acodec libfaac -s 160x120 -y " + out, smallShow(75));
    test::ProbedFile probe = test::Probe(out);
    ASSERT_TRUE(probe.ok);
    EXPECT_NEAR(probe.stream("video")->duration, 1.0, 0.05);
    EXPECT_NEAR(probe.stream("audio")->duration, 1.0, 0.05);
}

TEST(FinalEncode, FrameRateConversionKeepsTheShowsDuration) {
    std::string folder = test::FreshFolder("rate");
    for (const char* rate : {"29.97", "15.00", "23.97"}) {
        std::string out = folder + "/r" + rate + ".mp4";
        // 50 frames at 25 fps last 2 s; whatever -r asks, frames are dropped or repeated so the
        // duration stays 2 s.
        encode(std::string("-i show.avs -r ") + rate + " -vcodec mpeg4 -s 160x120 -y " + out, smallShow(50));
        test::ProbedFile probe = test::Probe(out);
        ASSERT_TRUE(probe.ok) << rate;
        EXPECT_NEAR(probe.stream("video")->duration, 2.0, 0.07) << rate;
    }
}

class MusicEncode : public ::testing::Test {
protected:
    // Static setup runs once per process, so all tests in one process share one set of generated
    // music files.
    static void SetUpTestSuite() {
        // CTest runs each test as its own process, side by side: each process makes its own music.
        folder_ = test::FreshFolder("music-" + std::to_string(getpid()));
        music_ = folder_ + "/music.wav";
        // A 1 kHz tone at a quarter of full scale, 3 s, 48 kHz: the outputs resample it.
        ASSERT_EQ(test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i sine=f=1000:sample_rate=48000:d=3 -af volume=0.25 -ac 2 '" +
                                   music_ + "'"),
                  0);
        // 6 s of a 440 Hz tone at 44.1 kHz in MP3: its period does not divide the length, so
        // a loop join meets the tone at another phase, and the decoder adds its own padding.
        longMusic_ = folder_ + "/long.mp3";
        ASSERT_EQ(test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i sine=f=440:sample_rate=44100:d=6 -af volume=0.25 -ac 2 '" +
                                   longMusic_ + "'"),
                  0);
    }
    // Shared across the suite's tests: the folder, the 3 s WAV and the 6 s MP3.
    static std::string folder_, music_, longMusic_;
};
std::string MusicEncode::folder_, MusicEncode::music_, MusicEncode::longMusic_;

// The steady level of a tone file, one window in.
double sourceLevel(const std::string& path) {
    std::vector<double> levels = test::WindowLevelsDb(path, 0.5);
    // Window 1 skips the first half second; -1000 when the file yields fewer than two windows
    // makes any level comparison fail plainly.
    return levels.size() > 1 ? levels[1] : -1000;
}

std::string levelsText(const std::vector<double>& levels) {
    std::ostringstream text;
    // One decimal place is enough to read dB steps in failure messages.
    text.precision(1);
    for (double db : levels) text << std::fixed << db << " ";
    return text.str();
}

// The last seconds of the sound fall window by window to silence, and the sound ends with
// the picture, in containers that carry PCM and that carry frames of compressed sound.
TEST_F(MusicEncode, FadeOutEndsTheSoundWithThePicture) {
    struct Case {
        const char* name;
        const char* words;
        bool longMusic;
        int showFrames;
        double soundSeconds;
    };
    // 100 frames are a 4 s picture, and the 6 s music is cut to match it; 200 frames are 8 s,
    // longer than the music, so the sound stops at 6 s.
    const Case cases[] = {
        {"mov-pcm", "-afadeout 2 -aend_with_video -acodec pcm_s16le", true, 100, 4.0},
        {"mp4-aac", "-afadeout 2 -aend_with_video -acodec libfaac", true, 100, 4.0},
        // Music shorter than the picture: without looping it ends on its own, faded all the same.
        {"short-music", "-afadeout 2 -aend_with_video -acodec pcm_s16le", true, 200, 6.0},
    };
    for (const Case& c : cases) {
        // Case names starting with mp4 go to an MP4 file, the rest to MOV.
        std::string extension = std::string(c.name).substr(0, 3) == "mp4" ? ".mp4" : ".mov";
        std::string out = folder_ + "/fade-" + c.name + extension;
        // Slack past the picture, as the program gives it: the sound must still end with the picture.
        std::string line = "-i music -i show.avs -t 10 -ar 48000 -ac 2 -ab 192000 -vcodec mpeg4 " + std::string(c.words) +
                           " -s 160x120 -y " + out;
        // The music file becomes the sound, so the clip's tone plays no part here.
        encode(line, smallShow(c.showFrames, 0), c.longMusic ? longMusic_ : music_);
        test::ProbedFile probe = test::Probe(out);
        ASSERT_TRUE(probe.ok && probe.stream("audio") && probe.stream("video")) << c.name;
        EXPECT_NEAR(probe.stream("video")->duration, c.showFrames / 25.0, 0.05) << c.name;
        EXPECT_NEAR(probe.stream("audio")->duration, c.soundSeconds, 0.05) << c.name;

        std::vector<double> levels = test::WindowLevelsDb(out, 0.5);
        // Number of half-second windows in the sound: 4.0 s gives 8, 6.0 s gives 12.
        size_t end = size_t(std::lround(c.soundSeconds / 0.5));
        ASSERT_GE(levels.size(), end) << c.name;
        // The fade covers the last four windows; the window before it has the tone's full level.
        double before = levels[end - 5];
        EXPECT_NEAR(before, sourceLevel(c.longMusic ? longMusic_ : music_), 1.0) << c.name << ": " << levelsText(levels);
        // Each fade window must sit at least 1 dB under the one before it, e.g. windows 4 to 7 of
        // a 4 s sound.
        for (size_t w = end - 4; w < end; ++w) EXPECT_LT(levels[w], levels[w - 1] - 1.0) << c.name << " window " << w << ": " << levelsText(levels);
        // The last window must end at least 12 dB under the unfaded level.
        EXPECT_LE(levels[end - 1], before - 12.0) << c.name << ": " << levelsText(levels);
        std::cout << c.name << " windows (dB): " << levelsText(levels) << "\n";
    }
}

// Music shorter than twice the fade-out is not heard only fading: it keeps its level over its
// first half and fades over the second.
TEST_F(MusicEncode, AMusicShorterThanTheFadeFadesOverItsSecondHalf) {
    const std::string oneSecond = folder_ + "/one-second.wav";
    ASSERT_EQ(test::RunCommand("ffmpeg -nostdin -v error -y -f lavfi -i sine=f=1000:sample_rate=48000:d=1 -af volume=0.25 -ac 2 '" +
                               oneSecond + "'"),
              0);
    // 1 s of music under a 4 s picture with a 2 s fade-out: too short to hold the whole fade.
    const std::string out = folder_ + "/short-fade.mov";
    encode("-i music -i show.avs -t 7 -afadeout 2 -aend_with_video -ar 48000 -vcodec mpeg4 -acodec pcm_s16le -s 160x120 -y " + out,
           smallShow(100, 0), oneSecond);
    std::vector<double> levels = test::WindowLevelsDb(out, 0.5);
    // Exactly two half-second windows, because the sound ends with the 1 s music, not with the
    // picture.
    ASSERT_EQ(levels.size(), 2u) << levelsText(levels);
    EXPECT_NEAR(levels[0], sourceLevel(oneSecond), 0.5) << levelsText(levels);
    EXPECT_LT(levels[1], levels[0] - 4.0) << levelsText(levels);
}

// A music shorter than the show plays again and again; each join is cross-faded, so no window
// of the sound drops out or dips against its neighbours.
TEST_F(MusicEncode, ShortMusicLoopsWithoutGapsUpToThePicturesEnd) {
    struct Case {
        const char* name;
        bool longMusic;
        int showFrames;
    };
    // 3 s WAV at 48 kHz under a 10 s show; the 6 s MP3 (its own padding, a phase jump at the join) under 14 s.
    const Case cases[] = {{"wav", false, 250}, {"mp3", true, 350}};
    for (const Case& c : cases) {
        std::string out = folder_ + "/loop-" + c.name + ".mov";
        // -t 20 leaves the end to -aend_with_video, so the looped music must run exactly to the
        // picture's end.
        encode("-i music -i show.avs -t 20 -aloop -aend_with_video -ar 48000 -ac 2 -vcodec mpeg4 -acodec pcm_s16le -s 160x120 -y " + out,
               smallShow(c.showFrames, 0), c.longMusic ? longMusic_ : music_);
        test::ProbedFile probe = test::Probe(out);
        ASSERT_TRUE(probe.ok && probe.stream("audio")) << c.name;
        EXPECT_NEAR(probe.stream("audio")->duration, c.showFrames / 25.0, 0.05) << c.name;
        std::vector<double> levels = test::WindowLevelsDb(out, 0.5);
        // Two windows per second of picture: 250 frames give 20 windows, 350 give 28.
        ASSERT_EQ(levels.size(), size_t(c.showFrames / 25 * 2)) << c.name;
        double tone = sourceLevel(c.longMusic ? longMusic_ : music_);
        for (size_t w = 0; w < levels.size(); ++w) {
            // Every window must be within 3 dB of the source and within 6 dB of its neighbour, so
            // a gap or dip at a join fails the test.
            EXPECT_NEAR(levels[w], tone, 3.0) << c.name << " window " << w << ": " << levelsText(levels);
            if (w > 0) {
                EXPECT_LT(std::fabs(levels[w] - levels[w - 1]), 6.0) << c.name << " window " << w;
            }
        }
        std::cout << c.name << " loop windows (dB): " << levelsText(levels) << "\n";
    }
}

// A fade-in rises from silence over its seconds; combined with a fade-out and a loop, each
// keeps to its own end of the sound.
TEST_F(MusicEncode, FadeInRisesFromSilence) {
    std::string out = folder_ + "/fadein.mov";
    // 200 frames are 8 s, 16 windows; the 3 s music loops under them, fades in over windows 0 to 2
    // and fades out over 14 and 15.
    encode("-i music -i show.avs -t 20 -afadein 1.5 -afadeout 1 -aloop -aend_with_video -ar 48000 -vcodec mpeg4 -acodec pcm_s16le -s 160x120 -y " + out,
           smallShow(200, 0), music_);
    std::vector<double> levels = test::WindowLevelsDb(out, 0.5);
    ASSERT_EQ(levels.size(), 16u);
    // The opening window must be at least 9 dB under the first full-level one, and the next two
    // must rise step by step.
    EXPECT_LT(levels[0], levels[3] - 9.0) << levelsText(levels);
    EXPECT_LT(levels[0], levels[1]);
    EXPECT_LT(levels[1], levels[2]);
    // Windows 3 to 13 sit at the source level, so neither fade reaches into the middle or into a
    // loop join.
    for (size_t w = 3; w < 14; ++w) EXPECT_NEAR(levels[w], sourceLevel(music_), 1.0) << "window " << w << ": " << levelsText(levels);
    EXPECT_LT(levels[15], levels[14]);
}

TEST_F(MusicEncode, TheMusicIsTheSoundAndVolumeScalesIt) {
    std::string at256 = folder_ + "/v256.mov", at512 = folder_ + "/v512.mov", at128 = folder_ + "/v128.mov";
    // -vol 256 is unity; 512 and 128 double and halve the amplitude.
    for (auto [path, vol] : {std::pair{at256, 256}, std::pair{at512, 512}, std::pair{at128, 128}})
        encode("-i music.wav -i show.avs -t 3 -ab 128000 -ac 2 -ar 44100.00 -vol " + std::to_string(vol) +
                   " -vcodec mpeg4 -acodec pcm_s16le -s 160x120 -y " + path,
               smallShow(25, 0), music_);
    double v256 = test::MeanVolumeDb(at256), v512 = test::MeanVolumeDb(at512), v128 = test::MeanVolumeDb(at128);
    EXPECT_NEAR(v256, test::MeanVolumeDb(music_), 0.3);  // the tone, not the clip's silence
    // Doubling the amplitude is 20·log10(2), about 6.02 dB, in each direction.
    EXPECT_NEAR(v512 - v256, 6.02, 0.3);
    EXPECT_NEAR(v256 - v128, 6.02, 0.3);
    // The music (3 s) runs on past the 1 s picture up to the duration limit.
    test::ProbedFile probe = test::Probe(at256);
    // Without -aend_with_video the sound is bounded only by -t.
    EXPECT_NEAR(probe.stream("audio")->duration, 3.0, 0.05);
    EXPECT_NEAR(probe.stream("video")->duration, 1.0, 0.05);
}

TEST_F(MusicEncode, WithoutMusicTheScriptsSilenceIsTheSound) {
    std::string out = folder_ + "/silent.mp4";
    // -vol 768 triples the sound, and tripled silence must still measure below -80 dB.
    encode("-i show.avs -t 3 -vcodec mpeg4 -acodec libfaac -s 160x120 -vol 768 -y " + out, smallShow(25, 0));
    EXPECT_LT(test::MeanVolumeDb(out), -80);
}

// ---- The frame pass and failures

TEST(FramePass, EveryFrameIsRequestedOnceInOrderAndTheMpegIsValid) {
    std::string out = test::FreshFolder("framepass") + "/123.mpg";
    // 40 frames of 720x576 RGB32 with no audio, encoded with nothing but an input and an .mpg
    // output named.
    auto clip = std::make_shared<TestClip>(TestClipShape{.width = 720, .height = 576, .pixelType = PixelType::RGB32, .frames = 40, .audioRate = 0});
    encode("-i velora.avs -y " + out, clip);
    std::vector<int> expected(40);
    for (int k = 0; k < 40; ++k) expected[k] = k;
    // The clip records each requested frame: the list must be 0 to 39, each frame once and in
    // order.
    EXPECT_EQ(clip->requestedFrames(), expected);
    test::ProbedFile probe = test::Probe(out);
    ASSERT_TRUE(probe.ok);
    EXPECT_EQ(probe.formatName, "mpeg");
    EXPECT_EQ(test::DecodeErrors(out), "");
}

TEST(FramePass, AClipRateMpegCannotSignalIsRetimedNotThinned) {
    std::string out = test::FreshFolder("framepass-rate") + "/9.mpg";
    // A clip rate an MPEG stream cannot signal: all 30 frames must still be requested, so the clip
    // is retimed rather than thinned to a legal rate.
    auto clip = std::make_shared<TestClip>(TestClipShape{.width = 64, .height = 48, .frames = 30, .fpsNum = 100, .audioRate = 0});
    encode("-i velora.avs -y " + out, clip);
    EXPECT_EQ(clip->requestedFrames().size(), 30u);
    // The retimed stream must still decode cleanly.
    EXPECT_EQ(test::DecodeErrors(out), "");
}

TEST(FailedEncode, LeavesNoOutputAndKeepsAnEarlierFile) {
    // A clip that throws at frame 20, halfway through its 40, after output has begun.
    struct BreaksHalfWay : TestClip {
        using TestClip::TestClip;
        FrameRef getFrame(int n) override {
            if (n == 20) throw Error("picture 20 cannot be read");
            return TestClip::getFrame(n);
        }
    };
    std::string folder = test::FreshFolder("failed");
    auto clip = std::make_shared<BreaksHalfWay>(TestClipShape{.width = 160, .height = 120, .frames = 40});
    std::string fresh = folder + "/new.avi", earlier = folder + "/old.avi";
    std::ofstream(earlier) << "earlier";
    // Run once onto a fresh name and once onto an existing file, both with -y.
    for (const auto& out : {fresh, earlier}) {
        try {
            encode("-i show.avs -vcodec mpeg4 -acodec mp2 -y " + out, clip);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "picture 20 cannot be read");
        }
    }
    // The failed encode leaves no new file and keeps the earlier file's text unchanged.
    EXPECT_FALSE(fs::exists(fresh));
    std::ifstream in(earlier);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "earlier");
    EXPECT_FALSE(hasPartialFiles(folder));
    // Without -y an existing file is not touched at all; with -y a finished encode replaces it.
    EXPECT_THROW(encode("-i show.avs -vcodec mpeg4 " + earlier, smallShow()), Error);
    encode("-i show.avs -vcodec mpeg4 -acodec mp2 -y " + earlier, smallShow());
    // With -y a finished encode replaces the earlier text file with a real AVI.
    EXPECT_EQ(test::Probe(earlier).formatName, "avi");
    EXPECT_FALSE(hasPartialFiles(folder));
}

}  // namespace
}  // namespace vcore

namespace vcore {
namespace {

TEST(FinalEncode, MetadataWordsBecomeContainerTags) {
    std::string folder = test::FreshFolder("tags");
    for (const char* extension : {".mp4", ".avi", ".wmv"}) {
        std::string out = folder + "/tagged" + extension;
        encode("-i show.avs -author Ann -album Trip -copyright Us -comment Hello -y " + out, smallShow());
        std::string text;
        // Only the presence of each '=value' is checked, not the tag key each container stores it
        // under.
        ASSERT_EQ(test::RunCommand("ffprobe -v error -show_entries format_tags -of default=nw=1 '" + out + "'", &text), 0);
        for (const char* value : {"=Ann", "=Trip", "=Us", "=Hello"})
            EXPECT_NE(text.find(value), std::string::npos) << extension << " lacks " << value << " in\n" << text;
    }
}

}  // namespace
}  // namespace vcore
