/*
 * Tests the project file on disk and as text: a full round trip through WriteProjectFile and
 * ReadProjectFile, a copied project finding its pictures in the new folder, formatted text read by
 * the plain slide parser, a file without header, header lines in any place with slide errors
 * naming their line, and a save into a missing folder. Disk tests each get their own emptied
 * folder under VELORA_TEST_TMP.
 */
#include "model/ProjectFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/SlidesFile.h"
#include "model/TransitionChoices.h"

namespace velora {
namespace {

namespace fs = std::filesystem;

// Emptying the folder first lets the file count at the end of the round trip see only what that
// test wrote.
fs::path FreshFolder(const std::string& name) {
    const fs::path folder = fs::path(VELORA_TEST_TMP) / "project_file" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only fields that survive a save are compared; an empty motion and a cycle transition each come
// back in their read form.
void ExpectSameSlides(const std::vector<SlideRow>& read, const std::vector<SlideRow>& written) {
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].imageFile, written[i].imageFile);
        EXPECT_EQ(read[i].exposition, written[i].exposition);
        EXPECT_EQ(read[i].transition, written[i].transition);
        EXPECT_EQ(read[i].subtitle, written[i].subtitle);
        // A slide without a named transition reads back as the cycle.
        EXPECT_EQ(IsCycle(read[i].transitionName), IsCycle(written[i].transitionName));
        if (!IsCycle(written[i].transitionName)) {
            EXPECT_EQ(read[i].transitionName, written[i].transitionName);
        }
        // A still reads back as "None"; a motion comes back spelt as the list spells it.
        EXPECT_EQ(read[i].motion, written[i].motion.empty() ? "None" : written[i].motion);
    }
}

TEST(ProjectFile, SavedAndOpenedAgainEverySubtitleAndPathComesBackExactly) {
    const fs::path folder = FreshFolder("round_trip");
    const std::string inside = (folder / "pictures").string();
    Project project;
    // The rows cover quotes, a TAB, a named transition alone, a motion alone, both together, LF
    // and CRLF inside a subtitle, literal backslash-t, text outside the folder kept absolute, a
    // name starting with '#', trailing blanks, and a backslash and TAB in a file name.
    project.slides = {
        {inside + "/beach.jpg", "4", "1", "Summer \"by the sea\" 'quoted'"},
        {inside + "/tab.png", "6", "2", "before\tafter", "Dissolve"},
        {inside + "/wipe.png", "2", "1", "", "WipeLeft"},
        {inside + "/zoom.png", "2", "1", "", "", "Zoom in"},
        {inside + "/pan.png", "2", "1", "under", "Dissolve", "Pan down"},
        {inside + "/lines.png", "3", "0", "first line\nsecond line\r\nthird"},
        {inside + "/slash.png", "5", "1", "C:\\new\\table \\t is not a tab"},
        {"/elsewhere/ночь 夜.png", "7", "3", "Ночь — 夜 — لیل — 🌙"},
        {(folder / "#1 hash.png").string(), "4", "1", ""},
        {(folder / "trailing.png").string(), "4", "1", "  blanks kept  "},
        {(folder / "back\\slash\tand tab.png").string(), "4", "1", "\\"},
    };
    project.musicPath = (folder / "music" / "waves.mp3").string();
    // The size value keeps its leading blank; header values are stored exactly as given.
    project.choices = {{"format", "MP4 Player(iPod/iPhone/PSP)"}, {"size", " 80 X 60"}, {"volume", "300"}};
    project.unknownHeaderLines = {"#velora transitions=crossfade,wipe", "#velora some future note"};

    const fs::path file = folder / "show.velora";
    ASSERT_EQ(WriteProjectFile(project, file.string()), "");
    const std::string text = FileText(file);
    // Pictures and music inside the project's folder are written relative to it.
    EXPECT_NE(text.find("\npictures/beach.jpg\t4\t1\tSummer \"by the sea\""), std::string::npos) << text;
    EXPECT_NE(text.find("#velora music=music/waves.mp3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n/elsewhere/"), std::string::npos) << text;
    // A relative path starting with '#' would be skipped as a comment line, so it gets "./" in
    // front.
    EXPECT_NE(text.find("\n./#1 hash.png\t"), std::string::npos) << text;
    // The version line always opens the file.
    EXPECT_EQ(text.rfind("#velora project=1\n", 0), 0u) << text;

    const ProjectReadResult read = ReadProjectFile(file.string());
    ASSERT_EQ(read.error, "");
    EXPECT_TRUE(read.hasHeader);
    ExpectSameSlides(read.project.slides, project.slides);
    EXPECT_EQ(read.project.musicPath, project.musicPath);
    EXPECT_EQ(read.project.choices, project.choices);
    EXPECT_EQ(read.project.unknownHeaderLines, project.unknownHeaderLines);

    // Saved again, the file is the same: the unknown lines survive a second round.
    ASSERT_EQ(WriteProjectFile(read.project, file.string()), "");
    // The unknown header lines were kept raw, so writing them again gives the same bytes.
    EXPECT_EQ(FileText(file), text);
    // Nothing is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
    // Only show.velora is left, so the temporary file was renamed and not left beside it.
    EXPECT_EQ(files, 1);
}

// The picture is written relative to its folder, so after the copy it resolves to the copy's
// folder, not the first one.
TEST(ProjectFile, AMovedProjectFolderFindsItsPicturesAgain) {
    const fs::path first = FreshFolder("moved_from"), second = FreshFolder("moved_to");
    Project project;
    project.slides = {{(first / "a.png").string(), "4", "1", ""}};
    ASSERT_EQ(WriteProjectFile(project, (first / "show.velora").string()), "");
    fs::copy_file(first / "show.velora", second / "show.velora");
    const ProjectReadResult read = ReadProjectFile((second / "show.velora").string());
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.project.slides.size(), 1u);
    EXPECT_EQ(read.project.slides[0].imageFile, (second / "a.png").string());
}

TEST(ProjectFile, APlainSlideReaderSkipsTheHeaderAndReadsTheSlides) {
    Project project;
    project.slides = {{"/shows/a.jpg", "5", "2", "Hello"}, {"/shows/pictures/b.jpg", "4", "1", ""}};
    project.choices = {{"format", "3"}, {"video-codec", "h264"}};
    project.musicPath = "/shows/song.mp3";
    // The paths are under "/shows" and are written relative to it; the plain reader is given the
    // same folder to resolve them back.
    const std::string text = FormatProjectText(project, "/shows");
    const SlidesFileResult plain = ParseSlidesText(text, "/shows");
    ASSERT_EQ(plain.error, "");
    ExpectSameSlides(plain.rows, project.slides);
}

TEST(ProjectFile, AFileWithoutHeaderIsAPlainSlideFileWhereABackslashIsJustACharacter) {
    // The three leading bytes are dropped; with no header line, "\t" and "\n" stay as a backslash
    // and a letter, and the picture is still resolved against the folder.
    const ProjectReadResult read = ParseProjectText("\xEF\xBB\xBF" "a\\tb.jpg\t4\t1\tsay \\n\n", "/shows");
    ASSERT_EQ(read.error, "");
    EXPECT_FALSE(read.hasHeader);
    ASSERT_EQ(read.project.slides.size(), 1u);
    EXPECT_EQ(read.project.slides[0].imageFile, "/shows/a\\tb.jpg");
    EXPECT_EQ(read.project.slides[0].subtitle, "say \\n");
    EXPECT_TRUE(read.project.choices.empty());
}

TEST(ProjectFile, HeaderLinesAreReadWhereverTheyAreAndSlideErrorsNameTheirLine) {
    // The first header line ends in CRLF, music and a choice come after a slide line, "# a
    // comment" lacks the header mark, and a second version line is skipped rather than kept as
    // unknown.
    const ProjectReadResult read = ParseProjectText(
        "#velora project=1\r\n"
        "# a comment of the user's, not a header line\n"
        "a.jpg\n"
        "#velora music=/music/x.mp3\n"
        "#velora audio-codec=mp3\n"
        "#velora project=2-with-more\n",
        "/shows");
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.project.musicPath, "/music/x.mp3");
    EXPECT_EQ(read.project.choices, (std::vector<std::pair<std::string, std::string>>{{"audio-codec", "mp3"}}));
    EXPECT_TRUE(read.project.unknownHeaderLines.empty());
    ASSERT_EQ(read.project.slides.size(), 1u);
    // "a.jpg" has no seconds on its line; "4" comes from the slide reader's default.
    EXPECT_EQ(read.project.slides[0].exposition, "4");

    const ProjectReadResult broken = ParseProjectText("#velora project=1\na.jpg\t4\nb.jpg\tfour\n", "/shows");
    EXPECT_EQ(broken.error.rfind("line 3:", 0), 0u) << broken.error;
}

TEST(ProjectFile, SavingIntoAFolderThatIsNotThereFailsWithAMessage) {
    const fs::path folder = FreshFolder("no_folder");
    const std::string error = WriteProjectFile(Project{}, (folder / "missing" / "show.velora").string());
    EXPECT_NE(error.find("can not save"), std::string::npos) << error;
    // The failed save created nothing, so reading the same path fails too.
    EXPECT_NE(ReadProjectFile((folder / "missing" / "show.velora").string()).error, "");
}

}  // namespace
}  // namespace velora
