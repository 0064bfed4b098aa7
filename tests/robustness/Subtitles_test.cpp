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

// The Dialogue texts of the subtitle file that the composition script, over real frame files
// and run by the core, writes for one slide per subtitle, in order, after the position override.
class SubtitleFile : public Subtitles {
protected:
    std::vector<std::string> DialogueTexts(const std::vector<std::string>& subtitles) {
        const fs::path picture = SmallPicture("slide.png");
        const fs::path output = folder_ / "out";
        std::vector<std::string> lines;
        for (size_t k = 0; k < subtitles.size(); ++k) lines.push_back(picture.string() + "\t1\t1");
        const RunResult frames = Batch(lines, output, {"--frames-only"});
        EXPECT_EQ(frames.exitCode, 0) << frames.err;
        const std::string workFolder = (output / "velora").string();

        std::vector<velora::SlideRecord> slides(subtitles.size());
        velora::MakeJob job{};
        job.slideCount = int32_t(slides.size());
        job.frameRate = 25;
        for (size_t k = 0; k < slides.size(); ++k) {
            velora::CopyField(slides[k].imagePath, picture.c_str());
            slides[k].expositionFrames = 25;
            slides[k].transitionFrames = 10;
            velora::CopyField(slides[k].subtitle, subtitles[k].c_str());
        }
        job.slides = slides.data();
        EXPECT_EQ(velora::WriteSlideshowScript(job, kProgramFolder.string() + "/", workFolder), 1);

        const fs::path video = folder_ / "subtitled.mp4";
        RunOptions options;
        options.workingFolder = workFolder;
        const RunResult core = RunProgram({(kProgramFolder / "vcore.exe").string(), "velora-conversion-core", "-i",
                                           workFolder + "/velora.avs", "-y", video.string()},
                                          options);
        EXPECT_FALSE(core.timedOut);
        EXPECT_EQ(core.exitCode, 0) << core.err;
        EXPECT_TRUE(fs::exists(video));

        std::istringstream ssa(ReadFile(fs::path(workFolder) / "velora.ssa"));
        std::vector<std::string> texts;
        for (std::string line; std::getline(ssa, line);) {
            if (line.rfind("Dialogue:", 0) != 0) continue;
            const size_t at = line.find("{pos(360,504)}");
            EXPECT_NE(at, std::string::npos) << line;
            if (at != std::string::npos) texts.push_back(line.substr(at + std::strlen("{pos(360,504)}")));
        }
        return texts;
    }
};

TEST_F(SubtitleFile, HoldsTheTypedText) {
    SKIP_UNLESS_BUILT();
    EXPECT_EQ(DialogueTexts(kSubtitles), kSubtitles);
}

// A line break typed into a subtitle is a line break of the subtitle, never a line of the file:
// the text is not cut, and a crafted subtitle cannot add an event of its own.
TEST_F(SubtitleFile, LineBreaksStayInsideTheirSubtitle) {
    SKIP_UNLESS_BUILT();
    const std::string injected = "Dialogue: 0,0:00:00.00,0:00:09.00,Default,,0000,0000,0000,,injected";
    struct Case {
        std::string typed, written;
    };
    const Case cases[] = {
        {"first line\rsecond line", "first line\\Nsecond line"},
        {"first line\nsecond line", "first line\\Nsecond line"},
        {"first line\r\nsecond line", "first line\\Nsecond line"},
        {"harmless\r" + injected, "harmless\\N" + injected},
        {"harmless\n" + injected + "\n", "harmless\\N" + injected + "\\N"},
    };
    std::vector<std::string> typed, written;
    for (const Case& c : cases) {
        typed.push_back(c.typed);
        written.push_back(c.written);
    }
    EXPECT_EQ(DialogueTexts(typed), written);
}

// Through the slide list too: a lone CR inside a subtitle field is kept as a line break.
TEST_F(Subtitles, ALoneCarriageReturnInASlideListMakesTheVideo) {
    SKIP_UNLESS_BUILT();
    const fs::path picture = SmallPicture("slide.png");
    const fs::path output = folder_ / "out";
    ExpectVideoMade(Batch({picture.string() + "\t1\t1\tfirst line\rsecond line",
                           picture.string() + "\t1\t1\tok\rDialogue: 0,0:00:00.00,0:00:09.00,Default,,0,0,0,,x"},
                          output),
                    output);
}

}  // namespace
}  // namespace robust
