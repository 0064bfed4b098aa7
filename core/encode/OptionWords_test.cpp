/*
 * Checks ParseOptionWords and the shared number parsers on whole command lines split by words().
 * Each test asserts the settings a line produces or that a malformed line throws Error.
 */
#include "core/encode/OptionWords.h"

#include "core/avs/Clip.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vcore {
namespace {

// Splits on whitespace only, with no quoting, so a value can hold no spaces; the rc_eq value used
// below has none.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// This line covers two inputs kept in order, -author stored as "artist", "12.20k" read as 12200,
// and "15.00" kept as 15/1 because it is near no NTSC rate.
TEST(OptionWords, ReadsTheFinalEncodeLineOfTheProgram) {
    // Music first, then the script, the duration, the common stream words and an AMR family tail.
    EncodeSettings s = ParseOptionWords(words(
        "-i music.mp3 -i work/velora.avs -t 14 -afadein 0.5 -afadeout 2 -aloop -aend_with_video -b 512000 -s 176x144 -r 15.00 -aspect 4:3 -ab 12.20k -ac 1 -ar 8000.00 "
        "-author A -album B -copyright C -comment D -vol 300 -vcodec h263 -acodec libamr_nb -f 3gp -y out/123.3gp"));
    EXPECT_EQ(s.inputs, (std::vector<std::string>{"music.mp3", "work/velora.avs"}));
    EXPECT_DOUBLE_EQ(s.durationLimit, 14.0);
    EXPECT_DOUBLE_EQ(s.fadeInSeconds, 0.5);
    EXPECT_DOUBLE_EQ(s.fadeOutSeconds, 2.0);
    EXPECT_TRUE(s.loopSound);
    EXPECT_TRUE(s.soundEndsWithPicture);
    EXPECT_EQ(s.videoBitrate, 512000);
    EXPECT_EQ(s.width, 176);
    EXPECT_EQ(s.height, 144);
    EXPECT_EQ(s.frameRate.num, 15);
    EXPECT_EQ(s.frameRate.den, 1);
    EXPECT_EQ(s.displayAspect.num, 4);
    EXPECT_EQ(s.displayAspect.den, 3);
    EXPECT_EQ(s.audioBitrate, 12200);
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.sampleRate, 8000);
    EXPECT_EQ(s.volume, 300);
    EXPECT_EQ(s.videoCodec, "h263");
    EXPECT_EQ(s.audioCodec, "libamr_nb");
    EXPECT_EQ(s.format, "3gp");
    EXPECT_TRUE(s.overwrite);
    EXPECT_EQ(s.output, "out/123.3gp");
    using Tag = std::pair<std::string, std::string>;
    // Metadata pairs keep their command-line order.
    EXPECT_EQ(s.metadata, (std::vector<Tag>{{"artist", "A"}, {"album", "B"}, {"copyright", "C"}, {"comment", "D"}}));
}

TEST(OptionWords, BitRatesAndFrameRatesInEveryWrittenForm) {
    struct Case { const char* text; int64_t bits; };
    for (auto c : {Case{"1150000", 1150000}, Case{"768k", 768000}, Case{"10M", 10000000}, Case{"12.20k", 12200}, Case{"48k", 48000}})
        EXPECT_EQ(ParseBitrate(c.text), c.bits) << c.text;
    struct RateCase { const char* text; int num, den; };
    // "29.97" and "23.97" snap to the exact 1001-based rates; "10.00" and "15.00" stay whole.
    for (auto c : {RateCase{"25.00", 25, 1}, RateCase{"29.97", 30000, 1001}, RateCase{"23.97", 24000, 1001},
                   RateCase{"10.00", 10, 1}, RateCase{"15.00", 15, 1}, RateCase{"30000/1001", 30000, 1001}}) {
        Rational r = ParseFrameRate(c.text);
        EXPECT_EQ(r.num, c.num) << c.text;
        EXPECT_EQ(r.den, c.den) << c.text;
    }
}

// -target ntsc-dvd overwrites the size, rate, video bit rate and sample rate given before it,
// -acodec after it wins, and both tuning words survive the target.
TEST(OptionWords, TargetSetsItsStandardAndLaterWordsWin) {
    // The program writes the size, rate and sample rate before -target and the codec after it.
    EncodeSettings s = ParseOptionWords(words(
        "-i a.avs -b 1150000 -s 352x240 -r 23.97 -ab 112000 -ar 24000.00 -target ntsc-dvd -acodec mp2 -mbd 2 -qmin 2 -y o.mpg"));
    EXPECT_EQ(s.videoCodec, "mpeg2video");
    EXPECT_EQ(s.audioCodec, "mp2");  // after -target
    EXPECT_EQ(s.format, "dvd");
    EXPECT_EQ(s.width, 720);
    EXPECT_EQ(s.height, 480);
    EXPECT_EQ(s.frameRate.num, 30000);
    EXPECT_EQ(s.frameRate.den, 1001);
    EXPECT_EQ(s.videoBitrate, 6000000);
    EXPECT_EQ(s.sampleRate, 48000);
    EXPECT_EQ(s.muxRate, 10080000);
    EXPECT_EQ(s.packetSize, 2048);
    ASSERT_EQ(s.videoTuning.size(), 2u);
    EXPECT_EQ(s.videoTuning[0].word, "mbd");

    // A size after the target replaces the target's size, while the frame rate stays the target's
    // 25.
    EncodeSettings later = ParseOptionWords(words("-i a.avs -target pal-vcd -s 320x240 -y o.mpg"));
    EXPECT_EQ(later.width, 320);  // a size after the target overrides it
    EXPECT_EQ(later.height, 240);
    EXPECT_EQ(later.frameRate.num, 25);

    // NTSC standards are checked by numerator only, 30000 for 30000/1001.
    struct Std { const char* name; const char* codec; int w, h, rate; };
    for (auto c : {Std{"pal-vcd", "mpeg1video", 352, 288, 25}, Std{"ntsc-vcd", "mpeg1video", 352, 240, 30000},
                   Std{"pal-svcd", "mpeg2video", 480, 576, 25}, Std{"ntsc-svcd", "mpeg2video", 480, 480, 30000},
                   Std{"pal-dvd", "mpeg2video", 720, 576, 25}, Std{"ntsc-dvd", "mpeg2video", 720, 480, 30000}}) {
        EncodeSettings t = ParseOptionWords({"-i", "a.avs", "-target", c.name, "-y", "o.mpg"});
        EXPECT_EQ(t.videoCodec, c.codec) << c.name;
        EXPECT_EQ(t.width, c.w) << c.name;
        EXPECT_EQ(t.height, c.h) << c.name;
        EXPECT_EQ(t.frameRate.num, c.rate) << c.name;
    }
}

// The aac_ profile goes to audioProfile and is not queued, so five tuning words remain in their
// given order.
TEST(OptionWords, ProfileAacLowIsTheSoundsAndTuningWordsKeepTheirOrder) {
    EncodeSettings s = ParseOptionWords(words(
        "-i a.avs -vcodec libx264 -profile aac_low -flags +loop -cmp +chroma -partitions +parti4x4+partp8x8 "
        "-rc_eq blurCplx^(1-qComp) -level 30 -y o.mp4"));
    EXPECT_EQ(s.audioProfile, "aac_low");
    std::vector<std::string> order;
    for (const auto& t : s.videoTuning) order.push_back(t.word);
    EXPECT_EQ(order, (std::vector<std::string>{"flags", "cmp", "partitions", "rc_eq", "level"}));
    EXPECT_EQ(s.videoTuning[3].value, "blurCplx^(1-qComp)");
}

// Each line fails for one reason: an unknown word, a missing value, a bad size, rate or target, no
// input, no output, two outputs, a sample rate below 1000, a negative duration or fade, or a
// non-numeric fade.
TEST(OptionWords, RejectsWhatItCannotRead) {
    for (const char* line : {"-i a.avs -bogus 1 -y o.avi", "-i a.avs -b", "-i a.avs -s axb -y o.avi", "-i a.avs -r x -y o.avi",
                             "-i a.avs -target pal-foo -y o.mpg", "-y o.avi", "-i a.avs", "-i a.avs o1.avi o2.avi",
                             "-i a.avs -ar 0 -y o.avi", "-i a.avs -t -5 -y o.avi",
                             "-i a.avs -afadeout -1 -y o.avi", "-i a.avs -afadein two -y o.avi", "-i a.avs -afadein"})
        EXPECT_THROW(ParseOptionWords(words(line)), Error) << line;
}

}  // namespace
}  // namespace vcore
