/*
 * Builds a set of two-second 440 Hz test files once per suite with the ffmpeg command line, then
 * checks the clip against them. The checks cover reported format and length, tone loudness,
 * identical samples whether read by jumping or in sequence, a bounded decoded window, silence
 * outside the sound, normalization and error messages.
 */
#include "core/plugins/MpaSourceClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace vcore::plugins {
namespace {

namespace fs = std::filesystem;

// Two seconds of a 440 Hz tone in each format a user may choose, made by Debian's ffmpeg.
struct SoundCase {
    const char* file;
    const char* codecArguments;
    int rate;
    int channels;
    // The tolerance in samples allowed on the reported length for each format.
    int64_t lengthSlack;  // encoders pad to whole packets
};

// The mono 48 kHz case repeats -ac and -ar after the command's own -ac 2, and ffmpeg uses the last
// of repeated options.
constexpr SoundCase kSoundCases[] = {
    {"tone.wav", "-c:a pcm_s16le", 44100, 2, 0},
    {"tone.flac", "-c:a flac", 44100, 2, 0},
    {"tone.mp3", "-c:a libmp3lame -b:a 128k", 44100, 2, 2304},
    {"tone.wma", "-c:a wmav2 -b:a 128k", 44100, 2, 4096},
    {"tone.ogg", "-c:a libvorbis", 44100, 2, 2048},
    {"tone.m4a", "-c:a aac -b:a 128k", 44100, 2, 2048},
    {"mono48k.mp3", "-ac 1 -ar 48000 -c:a libmp3lame", 48000, 1, 2304},
};

class MpaSourceClipTest : public ::testing::Test {
protected:
    static fs::path Folder() { return fs::path(VELORA_TEST_TMP) / "mpasource"; }
    static void SetUpTestSuite() {
        fs::create_directories(Folder());
        for (const SoundCase& c : kSoundCases) {
            const fs::path out = Folder() / c.file;
            // Files left by an earlier run are reused, so ffmpeg runs only for missing ones.
            if (fs::exists(out)) continue;
            // Test processes run side by side: each writes its own copy, then renames it into place.
            fs::path part = out;
            // tone.mp3 becomes tone.<pid>.mp3, which keeps the real extension that ffmpeg uses to
            // choose the output format.
            part.replace_extension("." + std::to_string(getpid()) + out.extension().string());
            const std::string command = "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 "
                                        "-ac 2 " + std::string(c.codecArguments) + " \"" + part.string() + "\"";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            // The rename stays within one folder, so the finished file appears in a single step.
            fs::rename(part, out);
        }
    }
};

double Rms(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples) sum += double(s) * s;
    // An empty vector gives 0 rather than dividing by zero.
    return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

TEST_F(MpaSourceClipTest, ReadsEveryCommonFormatAtItsOwnRateAndChannels) {
    for (const SoundCase& c : kSoundCases) {
        SCOPED_TRACE(c.file);
        MpaSourceClip clip((Folder() / c.file).string());
        const VideoInfo& vi = clip.info();
        EXPECT_FALSE(vi.hasVideo());
        EXPECT_EQ(vi.audioRate, c.rate);
        EXPECT_EQ(vi.channels, c.channels);
        EXPECT_EQ(vi.sampleType, SampleType::Float);
        // For example, mp3 at 44100 Hz must report 88200 samples, give or take 2305.
        EXPECT_NEAR(double(vi.numAudioSamples), 2.0 * c.rate, double(c.lengthSlack) + 1);
        // The tone (amplitude 1/8, 3 dB lower when spread on two channels) is there in the middle.
        std::vector<float> middle(size_t(c.rate / 10) * c.channels);
        // Reads a tenth of a second starting one second in, well clear of encoder padding at
        // either end.
        clip.getAudio(middle.data(), c.rate, c.rate / 10);
        // The RMS of a sine wave is its amplitude over √2: 0.125/√2 ≈ 0.088 for mono and ≈ 0.0625
        // for stereo.
        const double toneRms = 0.125 / std::sqrt(2.0) / (c.channels == 2 ? std::sqrt(2.0) : 1.0);
        EXPECT_NEAR(Rms(middle), toneRms, 0.01);
    }
}

TEST_F(MpaSourceClipTest, JumpsAndSequentialReadsGiveTheSameSamples) {
    // Only lossless formats are used here, where any starting point decodes to exactly the same
    // samples.
    for (const char* file : {"tone.wav", "tone.flac"}) {
        SCOPED_TRACE(file);
        const std::string path = (Folder() / file).string();
        MpaSourceClip sequential(path);
        const int64_t total = sequential.info().numAudioSamples;
        std::vector<float> all(size_t(total) * 2);
        // Sequential 1000-sample reads never move backward, so this clip decodes straight through
        // without seeking.
        for (int64_t at = 0; at < total; at += 1000)
            sequential.getAudio(all.data() + at * 2, at, std::min<int64_t>(1000, total - at));

        MpaSourceClip jumping(path);
        // From a fresh clip, 70000 decodes forward. 12345 then lies before the trimmed window
        // start of 70000 − 44100 = 25900 and forces a seek. total − 500 and 44100 are forward
        // reads, and 0 seeks again.
        for (int64_t start : {int64_t(70000), int64_t(12345), total - 500, int64_t(0), int64_t(44100)}) {
            std::vector<float> piece(400 * 2);
            jumping.getAudio(piece.data(), start, 400);
            // Exact equality: a seek must yield bit-identical samples.
            EXPECT_TRUE(std::equal(piece.begin(), piece.end(), all.begin() + start * 2)) << start;
        }
    }
}

TEST_F(MpaSourceClipTest, HoldsOnlyAShortStretchOfDecodedSound) {
    for (const char* file : {"tone.mp3", "tone.flac", "tone.wma"}) {
        MpaSourceClip clip((Folder() / file).string());
        const int rate = clip.info().audioRate;
        std::vector<float> piece(1920 * 2);
        int64_t most = 0;
        // Reading forward in 1920-sample steps never seeks, so only the trimming limits the
        // window.
        for (int64_t at = 0; at < clip.info().numAudioSamples; at += 1920) {
            clip.getAudio(piece.data(), at, 1920);
            most = std::max(most, clip.bufferedSamples());
        }
        // One second kept behind the reading place, the piece, and one decoded packet.
        EXPECT_LT(most, rate + 1920 + 8192) << file;
        // Shows that samples were really buffered, so the bound above was tested.
        EXPECT_GT(most, 0) << file;
    }
}

TEST_F(MpaSourceClipTest, OutsideTheSoundIsSilence) {
    MpaSourceClip clip((Folder() / "tone.mp3").string());
    const int64_t total = clip.info().numAudioSamples;
    // Prefilled with 1.0, so any value the clip does not write shows up.
    std::vector<float> samples(2000 * 2, 1.0f);
    clip.getAudio(samples.data(), total - 1000, 2000);
    // Samples 1000 to 2000 of the request lie past the end; as floats they start at element 2000.
    EXPECT_TRUE(std::all_of(samples.begin() + 2000, samples.end(), [](float s) { return s == 0.0f; }));
    std::fill(samples.begin(), samples.end(), 1.0f);
    // A request entirely before sample 0 returns the zeroed buffer without decoding.
    clip.getAudio(samples.data(), -2000, 1000);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + 2000, [](float s) { return s == 0.0f; }));
}

TEST_F(MpaSourceClipTest, NormalizeRaisesThePeakToFullScale) {
    MpaSourceClip clip((Folder() / "tone.flac").string(), true);
    std::vector<float> samples(size_t(clip.info().numAudioSamples) * 2);
    // The whole clip in one call, so the peak seen includes every sample.
    clip.getAudio(samples.data(), 0, clip.info().numAudioSamples);
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    EXPECT_NEAR(peak, 1.0f, 1e-5);
}

TEST_F(MpaSourceClipTest, UnreadableFilesFailWithTheirName) {
    // Text with an .mp3 extension, so the name alone does not reveal that the content is not
    // sound.
    const fs::path text = Folder() / "not-sound.mp3";
    { std::ofstream(text) << "this is not sound"; }
    for (const fs::path& path : {Folder() / "missing.mp3", text}) {
        try {
            MpaSourceClip clip(path.string());
            FAIL() << path;
        } catch (const Error& e) {
            // The error must name the file and the plugin, whether the file is missing or is not
            // sound.
            EXPECT_NE(std::string(e.what()).find("MPASource: cannot read \"" + path.string() + "\""), std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace vcore::plugins
