// The whole chain from the window's default selections of each family to the final encode's
// command line: job building, codec substitution, stream, codec and output arguments.
#include <gtest/gtest.h>

#include <fstream>

#include "COMMON/CFFmpegEncode.h"
#include "COMMON/TestFolder_test_support.h"
#include "COMMON/RecordingProcessRunner_test_support.h"
#include "model/BuildMakeJob.h"

namespace velora {
namespace {

using testing::FreshTestFolder;
using testing::RecordingProcessRunner;

// Matches ProgressCallback; the test never looks at the progress.
void IgnoreProgress(int32_t, void*) {}

// One family's default window selections and the final encode command line they must give.
struct FamilyDefaults {
    int family;
    OptionChoice videoCodec;
    OptionChoice audioCodec;
    const char* frameRate;
    const char* videoBitrate;
    const char* frameSize;
    const char* audioBitrate;
    const char* sampleRate;
    // The expected line is compared after the real output folder is replaced by "/Out/".
    const char* commandLine;  // for the output folder /Out/, number 123, one slide of 5 s + 2 s
};

// Each line shows the conversions from the window's values: "1150" becomes -b 1150000, "352 X 240"
// becomes -s 352x240, and "44100" becomes -ar 44100.00.
const FamilyDefaults kFamilies[] = {
    {1, {1, "divx"}, {0, "mp3"}, "23.97", "1150", "352 X 240", "112", "44100",
     "velora-conversion-core -i \"/Out/velora/velora.avs\"  -t 10  -b 1150000 -s 352x240 -r 23.97 -aspect 4:3  -ab 112000 -ac 2 -ar 44100.00 -vol 256"
     " -vcodec  mpeg4 -vtag divx  -acodec libmp3lame -y \"/Out/123.avi\""},
    {2, {0, "wmv2"}, {0, "wmav2"}, "23.97", "1150", "352 X 240", "112", "44100",
     "velora-conversion-core -i \"/Out/velora/velora.avs\"  -t 10  -b 1150000 -s 352x240 -r 23.97 -aspect 4:3  -ab 112000 -ac 2 -ar 44100.00 -vol 256"
     " -vcodec wmv2 -acodec wmav2 -y \"/Out/123.wmv\""},
    {3, {4, "pal-dvd"}, {0, "ac3"}, "23.97", "6000", "720 X 576", "112", "44100",
     "velora-conversion-core -i \"/Out/velora/velora.avs\"  -t 10  -b 6000000 -s 720x576 -r 23.97 -aspect 4:3  -ab 112000 -ac 2 -ar 44100.00 -vol 256"
     " -target pal-dvd -acodec ac3 -mbd 2 -qmin 2  -y \"/Out/123.mpg\""},
    {4, {1, "mpeg4"}, {0, "aac"}, "23.97", "384", "352 X 240", "56", "44100",
     "velora-conversion-core -i \"/Out/velora/velora.avs\"  -t 10  -b 384000 -s 352x240 -r 23.97 -aspect 4:3  -ab 56000 -ac 2 -ar 44100.00 -vol 256"
     " -vcodec mpeg4 -acodec libfaac -profile aac_low  -qmin 10 -qmax 51 -maxrate 768k -bufsize 10M  -y \"/Out/123.mp4\""},
    {5, {2, "mpeg4"}, {0, "aac"}, "29.97", "256", "192 X 144", "112", "44100",
     "velora-conversion-core -i \"/Out/velora/velora.avs\"  -t 10  -b 256000 -s 192x144 -r 29.97 -aspect 4:3  -ab 112000 -ac 2 -ar 44100.00 -vol 256"
     " -vcodec mpeg4 -acodec libfaac -profile aac_low  -y \"/Out/123.mp4\""},
    {6, {0, "swf"}, {0, "mp3"}, "23.97", "1150", "480 X 480", "112", "44100",
     "velora-conversion-core -i \"/Out/velora/velora.avs\"  -t 10  -b 1150000 -s 480x480 -r 23.97 -aspect 4:3  -ab 112000 -ac 2 -ar 44100.00 -vol 256"
     " -f swf -acodec libmp3lame -y \"/Out/123.swf\""},
    {7, {0, "xvid"}, {0, "aac"}, "23.97", "1150", "352 X 240", "112", "44100",
     "velora-conversion-core -i \"/Out/velora/velora.avs\"  -t 10  -b 1150000 -s 352x240 -r 23.97 -aspect 4:3  -ab 112000 -ac 2 -ar 44100.00 -vol 256"
     " -vcodec libxvid -acodec libfaac -y \"/Out/123.mov\""},
    {8, {1, "mpeg4"}, {0, "aac"}, "29.97", "384", "352 X 240", "56", "44100",
     "velora-conversion-core -i \"/Out/velora/velora.avs\"  -t 10  -b 384000 -s 352x240 -r 29.97 -aspect 4:3  -ab 56000 -ac 2 -ar 44100.00 -vol 256"
     " -vcodec mpeg4 -acodec libfaac -profile aac_low  -f psp  -bufsize 10M  -maxrate 1500k -g 250 -coder 1  -y \"/Out/123.mp4\""},
    {9, {0, "mpeg4"}, {0, "aac"}, "15.00", "512", "192 X 144", "56", "11025",
     "velora-conversion-core -i \"/Out/velora/velora.avs\"  -t 10  -b 512000 -s 192x144 -r 15.00 -aspect 4:3  -ab 56000 -ac 2 -ar 11025.00 -vol 256"
     " -vcodec mpeg4 -acodec libfaac -profile aac_low  -f 3gp  -y \"/Out/123.3gp\""},
};

TEST(FamilyDefaults, FinalEncodeCommandLinePerFamily) {
    const auto folder = FreshTestFolder("common");
    const std::string outputFolder = folder.string() + "/";
    // The slide must exist as a file for BuildMakeJob to reach Built.
    std::ofstream(folder / "a.jpg") << "picture";
    for (const FamilyDefaults& f : kFamilies) {
        MakeJobInputs in;
        // One slide with durations "5" and "2"; every expected line shows the resulting -t 10.
        in.slides = {{(folder / "a.jpg").string(), "5", "2", ""}};
        in.videoCodec = f.videoCodec;
        in.audioCodec = f.audioCodec;
        in.frameRate = {0, f.frameRate};
        in.videoBitrate = {0, f.videoBitrate};
        in.frameSize = {0, f.frameSize};
        in.aspect = {0, "4:3"};
        in.audioBitrate = {0, f.audioBitrate};
        in.sampleRate = {0, f.sampleRate};
        // Choice 1, "Stereo", appears in every expected line as -ac 2.
        in.channels = {1, "Stereo"};
        in.volume = 256;
        in.outputFolder = outputFolder;
        in.formatFamily = f.family;
        MakeJob job{};
        // Each family must build a job; without one, the command line could not be compared.
        ASSERT_EQ(BuildMakeJob(in, job).outcome, BuildOutcome::Built);

        // The recording runner is given to the encoder, so RunFinalEncode goes through it instead
        // of starting the core.
        RecordingProcessRunner runner;
        CFFmpegEncoder encoder(runner);
        EncoderInit init{1, IgnoreProgress, nullptr, 0, "/opt/velora/"};
        encoder.Initialize(&init);
        // A fixed work folder makes the input argument read "/Out/velora/velora.avs" in every
        // expected line, with no replacement needed.
        encoder.workFolder = "/Out/velora";
        // The output number 123 sets the output file's name, for example "/Out/123.avi" for family
        // 1.
        encoder.outputNumber = 123;
        EXPECT_EQ(encoder.RunFinalEncode(&job), 1) << "family " << f.family;
        encoder.DiscardOutput();  // the stand-in wrote nothing; the next family may take the number
        ReleaseSlides(job);

        // encoder.arguments holds the parameter text of the final encode that just ran.
        std::string line = encoder.arguments;
        // Only the output path contains the test folder; replacing it turns "<folder>/123.wmv"
        // into "/Out/123.wmv".
        for (size_t at; (at = line.find(outputFolder)) != std::string::npos;) line.replace(at, outputFolder.size(), "/Out/");
        EXPECT_EQ(line, f.commandLine) << "family " << f.family;
    }
}

}  // namespace
}  // namespace velora
