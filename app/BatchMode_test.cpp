#include "app/BatchMode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace velora {
namespace {

namespace fs = std::filesystem;

// A session without display timeouts, so no test ever touches the real ones.
class NoTimeouts : public platform::SystemTimeouts {
public:
    bool Has(platform::TimeoutKind) override { return false; }
    int32_t Read(platform::TimeoutKind) override { return 0; }
    void Write(platform::TimeoutKind, int32_t) override { ADD_FAILURE() << "a timeout was written"; }
};

enum class CoreOutput { Video, ZeroBytes };

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BatchModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::path(VELORA_TEST_TMP) / "batch" / (std::string(test->test_suite_name()) + "." + test->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "program");
        fs::create_directories(folder / "show" / "pictures");
        programFolder = (folder / "program").string() + "/";
        std::ofstream(folder / "show" / "pictures" / "a.jpg") << "a";
        std::ofstream(folder / "show" / "pictures" / "b.jpg") << "b";
        WriteSlides("# two slides\npictures/a.jpg\t2\t1\tfirst\npictures/b.jpg\n");
        environment.programFolder = programFolder;
        environment.timeouts = &noTimeouts;
        environment.shellOpen = [this](const std::string& target) {
            opened.push_back(target);
            return 33;
        };
    }

    void WriteSlides(const std::string& text) { std::ofstream(Slides()) << text; }
    std::string Slides() const { return (folder / "show" / "show.slides").string(); }
    std::string Output() const { return (folder / "out").string(); }

    // In place of the conversion core: the frame pass writes the frame files the image script
    // asks for (slides + 1), the final encode the chosen output.
    void InstallStandInCore(CoreOutput output) {
        const std::string core = programFolder + "vcore.exe";
        std::ofstream(core) << "#!/bin/sh\n"
                               "out=\n"
                               "while [ $# -gt 0 ]; do [ \"$1\" = -y ] && out=\"$2\"; shift; done\n"
                               "case \"$out\" in\n"
                               "  *.mpg) : > \"$out\"; for n in 0 1 2; do echo f > velora00000$n.ebmp; done ;;\n"
                               "  *) "
                            << (output == CoreOutput::Video ? "printf video > \"$out\"" : ": > \"$out\"")
                            << " ;;\n"
                               "esac\n";
        fs::permissions(core, fs::perms::owner_all);
    }

    int Run(std::vector<std::string> words) {
        out.str("");
        err.str("");
        return RunBatchMode(words, environment, out, err);
    }

    fs::path folder;
    std::string programFolder;
    NoTimeouts noTimeouts;
    BatchEnvironment environment;
    std::vector<std::string> opened;
    std::ostringstream out, err;
};

TEST_F(BatchModeTest, WrongArgumentsExitWithTwoAndNameTheValidTexts) {
    struct Case {
        std::vector<std::string> extra;  // after SLIDES --output DIR, unless `whole`
        bool whole;
        const char* expected;
    };
    const Case cases[] = {
        {{}, true, "the slide file is missing"},
        {{"show.slides"}, true, "--output is missing"},
        {{"--bogus"}, false, "unknown option --bogus"},
        {{"--music"}, false, "--music needs a value"},
        {{"--format", "9"}, false, "8 \"Cell Phone(BlackBerry/Gphone/Palm)\""},
        {{"--format", "four"}, false, "0 \"Windows Movie (AVI/DivX/Xvid)\""},
        {{"--format", "3", "--video-codec", "wmv2"}, false, "Valid texts: \"h264\", \"mpeg4\""},
        {{"--format", "2", "--audio-codec", "mp3"}, false, "Valid texts: \"ac3\", \"mp2\""},
        {{"--size", "640x480"}, false, "Valid texts: \" 80 X 60\", \" 96 X 72\", \"128 X 96\""},
        {{"--frame-rate", "25"}, false, "\"23.97\", \"24.00\", \"25.00\""},
        {{"--channels", "stereo"}, false, "Valid texts: \"Mono\", \"Stereo\""},
        {{"--format", "8", "--audio-codec", "amr_nb", "--sample-rate", "44100"}, false,
         "--sample-rate is fixed at \"8000\" with audio codec \"amr_nb\""},
        {{"--format", "2", "--video-codec", "pal-vcd", "--size", "720 X 576"}, false,
         "--size is fixed at \"352 X 288\" with video codec \"pal-vcd\""},
        {{"--volume", "769"}, false, "0 to 768"},
        {{"--music", "no-such.mp3"}, false, "the music file no-such.mp3 does not exist"},
        {{"--fade-out", "-2"}, false, "--fade-out \"-2\" is not a fade. Valid: 0 to 60 seconds"},
        {{"--fade-in", "61"}, false, "--fade-in \"61\" is not a fade"},
        {{"--music-end", "later"}, false, "Valid: \"picture\", \"run-on\""},
        {{"--subtitle-size", "3"}, false, "--subtitle-size \"3\" is out of range. Valid: 4 to 120"},
        {{"--subtitle-outline", "x"}, false, "--subtitle-outline \"x\" is out of range. Valid: 0 to 10"},
        {{"--subtitle-colour", "#12345"}, false, "is not a colour. Valid: #RRGGBB"},
        {{"--subtitle-position", "left"}, false, "Valid: bottom, top, middle"},
        {{"--subtitle-font", ""}, false, "--subtitle-font needs a font family name"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        if (!c.whole) words = {Slides(), "--output", Output()};
        words.insert(words.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(Run(words), kBatchUsageError) << c.expected;
        EXPECT_NE(err.str().find(c.expected), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("Usage:"), std::string::npos);
        EXPECT_EQ(out.str(), "");
    }
    EXPECT_FALSE(fs::exists(Output())) << "nothing is made for wrong arguments";
}

TEST_F(BatchModeTest, WithoutFormatTheSavedOneIsUsedElseTheMp4Player) {
    struct Case {
        const char* optionFile;  // null: none
        const char* validCodecs;
    };
    const Case cases[] = {
        {nullptr, "Valid texts: \"h264\", \"xvid\", \"mpeg4\""},
        {"[SlideShow]\nOutFMT=2\n", "Valid texts: \"pal-vcd\", \"ntsc-vcd\""},
        {"[SlideShow]\nOutFMT=12\n", "Valid texts: \"h264\", \"xvid\", \"mpeg4\""},
    };
    for (const Case& c : cases) {
        fs::remove(programFolder + "option.ini");
        if (c.optionFile) std::ofstream(programFolder + "option.ini") << c.optionFile;
        // The list of valid video codecs in the refusal shows which format was chosen.
        EXPECT_EQ(Run({Slides(), "--output", Output(), "--video-codec", "none"}), kBatchUsageError);
        EXPECT_NE(err.str().find(c.validCodecs), std::string::npos) << err.str();
    }
}

TEST_F(BatchModeTest, SlideFileProblemsAreArgumentErrors) {
    struct Case {
        const char* slides;  // null: no slide file at all
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "can not read the slide file"},
        {"# nothing but comments\n\n", "lists no slides"},
        {"pictures/a.jpg\n\npictures/b.jpg\tsoon\n", "line 3: \"soon\" is not a whole number of seconds"},
        {"pictures/a.jpg\t2\t1\t\tDissolve\npictures/b.jpg\t2\t1\t\tSparkle\n",
         "slide 2: there is no transition named \"Sparkle\". Valid: Cycle, Dissolve, FadeBlack, WipeLeft"},
    };
    for (const Case& c : cases) {
        fs::remove(Slides());
        if (c.slides) WriteSlides(c.slides);
        EXPECT_EQ(Run({Slides(), "--output", Output()}), kBatchUsageError);
        EXPECT_NE(err.str().find(c.expected), std::string::npos) << err.str();
    }
}

// Which output format a run settled on shows in the refusal of a video codec no format has.
TEST_F(BatchModeTest, FormatsByNumberOrTextAndAProjectsHeaderAsDefaults) {
    struct Case {
        const char* header;                // written in front of the slides
        std::vector<std::string> options;  // after SLIDES --output DIR
        const char* expected;
    };
    const Case cases[] = {
        {"", {"--format", "Windows Movie (AVI/DivX/Xvid)", "--audio-codec", "none"}, "output format 0 (Windows Movie"},
        // Scripts written before the spelling was fixed keep working.
        {"", {"--format", "Window Moive(AVI/DVIX/XVID)", "--audio-codec", "none"}, "output format 0 (Windows Movie"},
        {"#velora project=1\n#velora format=Window Moive(AVI/DVIX/XVID)\n", {"--audio-codec", "none"},
         "output format 0 (Windows Movie"},
        // The header's choices apply...
        {"#velora project=1\n#velora format=MP4 Player\n#velora video-codec=wmv9\n", {},
         "--video-codec \"wmv9\" is not offered for output format 4"},
        // ...unless the command line names them itself,
        {"#velora project=1\n#velora format=MP4 Player\n#velora video-codec=wmv9\n",
         {"--video-codec", "h263"}, "--video-codec \"h263\" is not offered for output format 4"},
        // or picks another format, which the header's list choices do not belong to.
        {"#velora project=1\n#velora format=MP4 Player\n#velora video-codec=wmv9\n",
         {"--format", "2", "--audio-codec", "none"}, "--audio-codec \"none\" is not offered for output format 2"},
        {"#velora project=1\n#velora music=no-such.mp3\n", {}, "the music file " },
    };
    for (const Case& c : cases) {
        WriteSlides(std::string(c.header) + "pictures/a.jpg\n");
        std::vector<std::string> words = {Slides(), "--output", Output()};
        words.insert(words.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(Run(words), kBatchUsageError) << c.expected;
        EXPECT_NE(err.str().find(c.expected), std::string::npos) << c.header << "\n" << err.str();
    }
    // The header's music is found beside the project, not in the working folder.
    EXPECT_NE(err.str().find((folder / "show" / "no-such.mp3").string()), std::string::npos) << err.str();
}

TEST(BatchOptions, FamilyDefaultsThenCodecRulesThenTheOtherLists) {
    struct Case {
        int format;
        std::map<std::string, std::string> values;
        std::map<OptionList, std::string> expected;
    };
    const Case cases[] = {
        // The MP4 player's defaults.
        {4, {}, {{OptionList::VideoCodec, "mpeg4"}, {OptionList::AudioCodec, "aac"}, {OptionList::FrameRate, "29.97"},
                 {OptionList::VideoBitrate, "256"}, {OptionList::FrameSize, "192 X 144"}}},
        // A VCD video codec brings what its target writes and MP2 sound; picking AC3 afterwards
        // snaps back to MP2, as in the window; the aspect, which the target leaves, stays free.
        {2, {{"--video-codec", "pal-vcd"}, {"--audio-codec", "ac3"}, {"--aspect", "16:9"}},
         {{OptionList::AudioCodec, "mp2"}, {OptionList::SampleRate, "44100"}, {OptionList::VideoBitrate, "1150"},
          {OptionList::FrameSize, "352 X 288"}, {OptionList::FrameRate, "25.00"}, {OptionList::Aspect, "16:9"}}},
        // A wide size takes its aspect along unless the aspect is given.
        {4, {{"--size", "1920 X 1080"}}, {{OptionList::Aspect, "16:9"}}},
        {4, {{"--size", "1920 X 1080"}, {"--aspect", "4:3"}}, {{OptionList::Aspect, "4:3"}}},
        // AMR sound fixes the three audio lists; their fixed texts are accepted.
        {8, {{"--audio-codec", "amr_nb"}, {"--channels", "Mono"}},
         {{OptionList::Channels, "Mono"}, {OptionList::SampleRate, "8000"}, {OptionList::AudioBitrate, "12.2"}}},
        // Family 1 with "divx" picks "480 X 480"; with another video codec "352 X 240".
        {0, {{"--video-codec", "xvid"}}, {{OptionList::FrameSize, "352 X 240"}}},
        {0, {{"--volume", "512"}}, {{OptionList::VideoCodec, "divx"}, {OptionList::FrameSize, "352 X 240"}}},
    };
    for (const Case& c : cases) {
        BatchArguments arguments;
        arguments.values = c.values;
        OptionModel model;
        EXPECT_EQ(ApplyBatchOptions(model, c.format, arguments), "");
        EXPECT_EQ(model.FormatFamily(), c.format + 1);
        for (const auto& [list, text] : c.expected) EXPECT_EQ(model.SelectedText(list), text) << c.format;
        EXPECT_EQ(model.Volume(), c.values.count("--volume") ? 512 : 256);
    }
}

TEST_F(BatchModeTest, AMakingPrintsTheOutputPathAndCleansUp) {
    InstallStandInCore(CoreOutput::Video);
    EXPECT_EQ(Run({Slides(), "--output", Output(), "--format", "0", "--open"}), kBatchSucceeded) << err.str();

    std::string path = out.str();
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(path.back(), '\n');
    path.pop_back();
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(Output()));
    EXPECT_EQ(fs::path(path).extension(), ".avi");
    EXPECT_EQ(ReadText(path), "video");
    EXPECT_FALSE(fs::exists(fs::path(Output()) / "velora"));
    EXPECT_EQ(opened, std::vector<std::string>{Output() + "/"});
    // (The stand-in is quicker than one animation step, so the second stage's text may not show.)
    for (const char* text : {"Preparing image,Please wait ...", "100 percent complete...", "Making Finish!"})
        EXPECT_NE(err.str().find(text), std::string::npos) << err.str();
    // Relative pictures were found beside the slide file; the script names them in full.
    EXPECT_NE(ReadText(programFolder + "velora.dbg").find(Output()), std::string::npos);
}

// The music's words on the final encode's command line (as the debug log keeps it) come from
// the saved choices, overridden by the batch words.
TEST_F(BatchModeTest, MusicFadesLoopingAndEndingReachTheFinalEncode) {
    std::ofstream(folder / "show" / "song.mp3") << "not decoded by the stand-in";
    struct Case {
        const char* optionFile;  // null: none
        std::vector<std::string> words;
        const char* expected;    // what follows "-t <seconds>" on the command line
    };
    const Case cases[] = {
        {nullptr, {}, " -aend_with_video -afadeout 2  -b "},
        {"[SlideShow]\nMusicFadeOut=0\nMusicLoop=1\nMusicFadeIn=2\n", {}, " -aend_with_video -afadein 1 -aloop  -b "},
        {"[SlideShow]\nMusicFadeOut=0\n", {"--fade-in", "1.5", "--fade-out", "3", "--loop-music"},
         " -aend_with_video -afadeout 3 -afadein 1.5 -aloop  -b "},
        // The earlier ending: the music runs into the three seconds of slack, never faded out.
        {nullptr, {"--music-end", "run-on"}, "  -b "},
        {"[SlideShow]\nMusicEnd=1\n", {"--music-end", "picture"}, " -aend_with_video -afadeout 2  -b "},
    };
    InstallStandInCore(CoreOutput::Video);
    for (const Case& c : cases) {
        fs::remove(programFolder + "option.ini");
        if (c.optionFile) std::ofstream(programFolder + "option.ini") << c.optionFile;
        std::vector<std::string> words{Slides(), "--output", Output(), "--format", "0", "--music",
                                       (folder / "show" / "song.mp3").string()};
        words.insert(words.end(), c.words.begin(), c.words.end());
        ASSERT_EQ(Run(words), kBatchSucceeded) << err.str();
        const std::string log = ReadText(programFolder + "velora.dbg");
        const size_t slack = log.rfind(" -t ");
        ASSERT_NE(slack, std::string::npos) << log;
        const size_t after = log.find(' ', slack + 4);
        EXPECT_EQ(log.substr(after, std::string(c.expected).size()), c.expected) << log.substr(slack, 120);
    }
}

// A user's own script in the program's plugin folder is a transition the slide file can name,
// in any case.
TEST_F(BatchModeTest, ATransitionScriptOfThePluginFolderCanBeNamed) {
    InstallStandInCore(CoreOutput::Video);
    fs::create_directories(folder / "program" / "plugin");
    std::ofstream(folder / "program" / "plugin" / "Sparkle.avs") << "Dissolve(at, bt, ft)\n";
    WriteSlides("pictures/a.jpg\t2\t1\t\tsparkle\npictures/b.jpg\t2\t1\t\tPUSHUP\n");
    EXPECT_EQ(Run({Slides(), "--output", Output()}), kBatchSucceeded) << err.str();
}

TEST_F(BatchModeTest, AnEmptyOutputIsAFailureWithTheWindowsMessage) {
    InstallStandInCore(CoreOutput::ZeroBytes);
    EXPECT_EQ(Run({Slides(), "--output", Output()}), kBatchMakingFailed);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("Can not Build Photo SlideShow!"), std::string::npos) << err.str();
    EXPECT_TRUE(fs::exists(fs::path(Output()) / "velora"));
    EXPECT_NE(err.str().find("vcore.log"), std::string::npos);
}

TEST_F(BatchModeTest, AMissingPictureIsTheWindowsMessage) {
    InstallStandInCore(CoreOutput::Video);
    WriteSlides("pictures/a.jpg\npictures/gone.jpg\n");
    EXPECT_EQ(Run({Slides(), "--output", Output()}), kBatchMakingFailed);
    const std::string missing = (folder / "show" / "pictures" / "gone.jpg").string();
    EXPECT_NE(err.str().find(missing + " not exist!"), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
}

TEST_F(BatchModeTest, FramesOnlyKeepsTheWorkFolderAndPrintsIt) {
    InstallStandInCore(CoreOutput::Video);
    EXPECT_EQ(Run({Slides(), "--output", Output(), "--frames-only"}), kBatchSucceeded) << err.str();
    const std::string workFolder = Output() + "/velora";
    EXPECT_EQ(out.str(), workFolder + "\n");
    EXPECT_TRUE(fs::exists(workFolder + "/velora000002.ebmp"));
    EXPECT_TRUE(fs::exists(workFolder + "/velora.avs"));
    // The final encode never ran.
    for (const auto& entry : fs::directory_iterator(Output())) EXPECT_EQ(entry.path().filename(), "velora");
}

TEST_F(BatchModeTest, FramesOnlyFailsWhenFramesAreMissing) {
    InstallStandInCore(CoreOutput::Video);
    WriteSlides("pictures/a.jpg\npictures/b.jpg\npictures/a.jpg\n");  // the stand-in writes three frames, four are due
    EXPECT_EQ(Run({Slides(), "--output", Output(), "--frames-only"}), kBatchMakingFailed);
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace velora
