// Subtitles as users type them: quotes, percent signs, braces, backslashes, emoji, right-to-left
// scripts. The script never breaks, the subtitle file carries exactly the typed text, and the
// video is made.
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "RobustRun.h"
#include "model/MakeJob.h"
#include "script/ScriptWriters.h"

namespace robust {
namespace {

const std::vector<std::string> kSubtitles = {
    "He said \"cheese\" and \"\"smiled\"\"",
    "100% sure, 50%s off %d %06d %%",
    "{braces} and {\\i1}an override{\\i0}",
    "C:\\photos\\new\\ and a trailing \\",
    "Party \xF0\x9F\x8E\x89 with emoji \xF0\x9F\x98\x80",
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D and \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7",
    "chr(34) + \") # not a comment",
};

class Subtitles : public RobustTest {
protected:
    std::vector<std::string> SlideLines(const fs::path& picture) const {
        std::vector<std::string> lines;
        for (const std::string& subtitle : kSubtitles) lines.push_back(picture.string() + "\t1\t1\t" + subtitle);
        return lines;
    }
};

TEST_F(Subtitles, AnyTypedTextMakesTheVideo) {
    SKIP_UNLESS_BUILT();
    const fs::path picture = SmallPicture("slide.png");
    const fs::path output = folder_ / "out";
    ExpectVideoMade(Batch(SlideLines(picture), output), output);
}

// The composition script over real frame files, run by the core: its subtitle file holds the
// typed text of each slide, in order, after the position override.
TEST_F(Subtitles, TheSubtitleFileHoldsTheTypedText) {
    SKIP_UNLESS_BUILT();
    const fs::path picture = SmallPicture("slide.png");
    const fs::path output = folder_ / "out";
    const RunResult frames = Batch(SlideLines(picture), output, {"--frames-only"});
    ASSERT_EQ(frames.exitCode, 0) << frames.err;
    const std::string workFolder = (output / "velora").string();

    std::vector<velora::SlideRecord> slides(kSubtitles.size());
    velora::MakeJob job{};
    job.slideCount = int32_t(slides.size());
    job.frameRate = 25;
    for (size_t k = 0; k < slides.size(); ++k) {
        velora::CopyField(slides[k].imagePath, picture.c_str());
        slides[k].expositionFrames = 25;
        slides[k].transitionFrames = 10;
        velora::CopyField(slides[k].subtitle, kSubtitles[k].c_str());
    }
    job.slides = slides.data();
    ASSERT_EQ(velora::WriteSlideshowScript(job, kProgramFolder.string() + "/", workFolder), 1);

    const fs::path video = folder_ / "subtitled.mp4";
    RunOptions options;
    options.workingFolder = workFolder;
    const RunResult core = RunProgram({(kProgramFolder / "vcore.exe").string(), "velora-conversion-core", "-i",
                                workFolder + "/velora.avs", "-y", video.string()},
                               options);
    EXPECT_FALSE(core.timedOut);
    ASSERT_EQ(core.exitCode, 0) << core.err;
    EXPECT_TRUE(fs::exists(video));

    std::istringstream ssa(ReadFile(fs::path(workFolder) / "velora.ssa"));
    std::vector<std::string> texts;
    for (std::string line; std::getline(ssa, line);) {
        if (line.rfind("Dialogue:", 0) != 0) continue;
        const size_t at = line.find("{pos(360,504)}");
        ASSERT_NE(at, std::string::npos) << line;
        texts.push_back(line.substr(at + std::strlen("{pos(360,504)}")));
    }
    EXPECT_EQ(texts, kSubtitles);
}

}  // namespace
}  // namespace robust
