// Background music as users have it: broken files, files without sound, very long files, odd
// sample rates and channel layouts. A file the core cannot use is named with the reason; a
// long file is streamed, never read whole.
#include "RobustRun.h"

namespace robust {
namespace {

// The mean loudness of a video's sound in dB, or -1000 when it has none.
double MeanVolume(const std::string& video) {
    const std::string report =
        ShellOutput("ffmpeg -v info -nostats -i " + Quoted(video) + " -map 0:a:0 -af volumedetect -f null - 2>&1");
    const size_t at = report.find("mean_volume:");
    return at == std::string::npos ? -1000 : std::atof(report.c_str() + at + 12);
}

struct MusicCase {
    const char* label;
    const char* file;
    const char* make;  // run in the test folder
    bool used;         // false: refused, naming the file
};

void PrintTo(const MusicCase& c, std::ostream* os) { *os << c.label; }

const MusicCase kMusicCases[] = {
    {"corrupt mp3", "broken.mp3", "yes 'this is not sound' | head -c 40000 > broken.mp3", false},
    {"mp3 cut after its first frames", "cut.mp3",
     "ffmpeg -v error -f lavfi -i sine=f=440:d=4 -c:a libmp3lame whole.mp3 && head -c 1500 whole.mp3 > cut.mp3", true},
    {"video without a sound stream", "no-sound.mp4",
     "ffmpeg -v error -f lavfi -i testsrc2=s=64x48:d=2 -an no-sound.mp4", false},
    {"mono 8000 Hz", "phone.wav", "ffmpeg -v error -f lavfi -i sine=f=440:d=4:r=8000 -ac 1 phone.wav", true},
    {"96000 Hz six channels", "studio.flac",
     "ffmpeg -v error -f lavfi -i sine=f=440:d=4:r=96000 -filter_complex "
     "'[0]asplit=6[a][b][c][d][e][f];[a][b][c][d][e][f]join=inputs=6:channel_layout=5.1' -ar 96000 studio.flac",
     true},
};

class MusicCases : public RobustTest, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(MusicCases, IsUsedOrRefusedByName) {
    SKIP_UNLESS_BUILT();
    const MusicCase& c = GetParam();
    ASSERT_TRUE(Shell("cd " + Quoted(folder_.string()) + " && " + c.make)) << c.make;
    const fs::path picture = SmallPicture("slide.png");
    const fs::path output = folder_ / "out";
    const fs::path music = folder_ / c.file;
    const RunResult run =
        Batch({picture.string() + "\t1\t1", picture.string() + "\t1\t1"}, output, {"--music", music.string()});
    if (c.used) {
        ExpectVideoMade(run, output, true);
        if (run.exitCode == 0) {
            EXPECT_GT(MeanVolume(run.out.substr(0, run.out.find('\n'))), -40.0);
        }
    } else {
        ExpectCleanFailure(run, output, {});
        EXPECT_NE(run.err.find(kBuildFailed), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(music.string()), std::string::npos)
            << "the music file is not named:\n" << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Music, MusicCases, ::testing::ValuesIn(kMusicCases));

class Music : public RobustTest {};

// Three hours of music under a three-second show: the core reads what it needs and stops.
TEST_F(Music, AThreeHourFileIsStreamed) {
    SKIP_UNLESS_BUILT();
    // Ten seconds of quiet mp3 frames, repeated: mp3 frames stand alone, so the copies play on.
    ASSERT_TRUE(Shell("cd " + Quoted(folder_.string()) +
                      " && ffmpeg -v error -f lavfi -i sine=f=220:d=10:r=8000 -ac 1 -c:a libmp3lame -b:a 8k"
                      " -write_xing 0 -id3v2_version 0 ten.mp3"
                      " && for i in $(seq 1080); do cat ten.mp3; done > long.mp3"));
    const std::string duration = ShellOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 " +
                                             Quoted((folder_ / "long.mp3").string()));
    ASSERT_GT(std::atof(duration.c_str()), 3 * 3600 - 60) << duration;
    const fs::path picture = SmallPicture("slide.png");
    const fs::path output = folder_ / "out";
    const RunResult run = Batch({picture.string() + "\t1\t1", picture.string() + "\t1\t1"}, output,
                                {"--music", (folder_ / "long.mp3").string()});
    ExpectVideoMade(run, output, true);
    EXPECT_LT(run.peakKilobytes, 250 * 1024) << "peak resident set " << run.peakKilobytes / 1024 << " MB";
    RecordProperty("peak_megabytes", int(run.peakKilobytes / 1024));
}

}  // namespace
}  // namespace robust
