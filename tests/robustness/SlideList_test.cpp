// Slide lists as users write them, or as they reach the program by mistake: a show whose
// slides last no time at all. The program either makes a real video or refuses with a message
// saying what is wrong; it never reports success for a file without a picture.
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

}  // namespace
}  // namespace robust
