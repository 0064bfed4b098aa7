// Slide lists as users write them, or as they reach the program by mistake: a show whose
// slides last no time at all, a list saved with a byte-order mark or in another encoding, a
// picture or a huge file named in place of the list. The program either makes a real video or refuses with a message
// saying what is wrong; it never reports success for a file without a picture.
#include <fstream>

#include "RobustRun.h"

namespace robust {
namespace {

class SlideList : public RobustTest {};

struct EmptyShow {
    const char* label;
    std::vector<std::string> seconds;  // "exposition\ttransition" of each slide
};

void PrintTo(const EmptyShow& c, std::ostream* os) { *os << c.label; }

const EmptyShow kEmptyShows[] = {
    {"one slide of no time", {"0\t0"}},
    {"three slides of no time", {"0\t0", "0\t0", "0\t0"}},
};

class EmptyShows : public SlideList, public ::testing::WithParamInterface<EmptyShow> {};

TEST_P(EmptyShows, AreRefusedWithoutWritingAFile) {
    SKIP_UNLESS_BUILT();
    const fs::path picture = SmallPicture("slide.png");
    std::vector<std::string> lines;
    for (const std::string& seconds : GetParam().seconds) lines.push_back(picture.string() + "\t" + seconds);
    const fs::path output = folder_ / "out";
    const RunResult run = Batch(lines, output);
    ExpectCleanFailure(run, output, {});
    EXPECT_NE(run.err.find("The slideshow has nothing to show"), std::string::npos) << run.err;
    EXPECT_TRUE(Entries(output).empty()) << "nothing is written for a show without a frame";
}

INSTANTIATE_TEST_SUITE_P(SlideList, EmptyShows, ::testing::ValuesIn(kEmptyShows));

// The shortest show that has a frame is made, and it holds a picture.
TEST_F(SlideList, AShowOfOnlyATransitionIsAVideo) {
    SKIP_UNLESS_BUILT();
    const fs::path picture = SmallPicture("slide.png");
    const fs::path output = folder_ / "out";
    ExpectVideoMade(Batch({picture.string() + "\t0\t1", picture.string() + "\t0\t0"}, output), output);
}

// What stands in the file given as the slide list; `picture` is the path of a real picture.
struct ListFile {
    const char* label;
    std::string (*make)(const fs::path& list, const fs::path& picture);  // shell command
    const char* refusal;  // null: a video is made
};

void PrintTo(const ListFile& c, std::ostream* os) { *os << c.label; }

const ListFile kListFiles[] = {
    {"UTF-8 with a byte-order mark",
     [](const fs::path& list, const fs::path& picture) {
         return "printf '\\357\\273\\277%s\\t1\\t1\\n' " + Quoted(picture.string()) + " > " + Quoted(list.string());
     },
     nullptr},
    {"a picture given as the list",
     [](const fs::path& list, const fs::path& picture) { return "cp " + Quoted(picture.string()) + " " + Quoted(list.string()); },
     "a NUL byte; this is not a text file"},
    {"a list saved as Latin-1",
     [](const fs::path& list, const fs::path& picture) {
         return "printf '%s\\t1\\t1\\tCaf\\351\\n' " + Quoted(picture.string()) + " > " + Quoted(list.string());
     },
     "line 1: the text is not UTF-8"},
    // Sparse: half a gigabyte on paper, nothing on the disk.
    {"a 500 MB file", [](const fs::path& list, const fs::path&) { return "truncate -s 500M " + Quoted(list.string()); },
     "is larger than 16 MB"},
};

class ListFiles : public SlideList, public ::testing::WithParamInterface<ListFile> {};

TEST_P(ListFiles, AreReadAsTextOrRefusedWithoutLoadingThem) {
    SKIP_UNLESS_BUILT();
    const ListFile& c = GetParam();
    const fs::path picture = SmallPicture("slide.png");
    const fs::path list = folder_ / "show.slides";
    ASSERT_TRUE(Shell(c.make(list, picture)));
    const fs::path output = folder_ / "out";
    const RunResult run = RunProgram({(kProgramFolder / "velora").string(), "--batch", list.string(), "--output",
                                      output.string(), "--format", "4"});
    if (!c.refusal) {
        ExpectVideoMade(run, output);
        return;
    }
    // A list is read, never loaded whole: far less than the file's size.
    EXPECT_LT(run.peakKilobytes, 200 * 1024) << "peak resident set " << run.peakKilobytes / 1024 << " MB";
    EXPECT_FALSE(run.timedOut);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err.substr(0, 2000);
    EXPECT_NE(run.err.find(list.string()), std::string::npos) << "the list is not named";
    // The message is short and readable: nothing of the file's bytes is echoed.
    EXPECT_LT(run.err.size(), 4000u);
    EXPECT_EQ(run.err.find('\0'), std::string::npos);
    EXPECT_FALSE(fs::exists(output / "velora"));
}

INSTANTIATE_TEST_SUITE_P(SlideList, ListFiles, ::testing::ValuesIn(kListFiles));

}  // namespace
}  // namespace robust
