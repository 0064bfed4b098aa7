// WriteFileStart: writes while the script is evaluated, in the scope of the call, as the
// composition script's subtitle file is built.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/filters/testdata/Fixtures.h"
#include "core/filters/testdata/TestClips.h"

namespace vcore {
namespace {

using WriteFileStartTest = testing::PictureFolder;

// Binary mode returns the bytes exactly as the filter wrote them, so the line endings can be
// compared as they are.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(WriteFileStartTest, BuildsTheSubtitleFileWhileTheScriptLoads) {
    ScriptEnvironment env;
    std::string file = path("velora.ssa");
    // The stale content is there so the first call, made with append = false, has to replace it.
    std::ofstream(file) << "left over from an earlier run\n";
    // Expected trace: the first call writes the still-empty ssa plus a newline. The second appends
    // the two accumulated lines. Inside inner the local ssa gives "local" and the text "1+2"
    // evaluates to 3, giving "local3".
    Value v = env.evaluateText(
        "ssa = \"\"\n"
        "writefilestart(blankclip(),\"" + path("velora") + "\"+\".ssa\",\"ssa\",append = false)\n"
        "ssa = ssa + \"[Script Info]\"+ chr(10)\n"
        "ssa = ssa + \"Timer: 100.0000\"\n"
        "writefilestart(BlankClip(),\"" + path("velora") + "\"+\".ssa\",\"ssa\",append = true)\n"
        "function inner() { ssa = \"local\"\n return writefilestart(BlankClip(length=3), \"" + file + "\", \"ssa\", \"1+2\", append=true) }\n"
        "inner().FrameCount",
        "test.avs");
    // The length-3 clip comes back out of inner unchanged, so its FrameCount of 3 shows the clip
    // passes through.
    EXPECT_EQ(v, Value(3));
    EXPECT_EQ(ReadText(file), "\n[Script Info]\nTimer: 100.0000\nlocal3\n");
}

TEST_F(WriteFileStartTest, UnwritableFileIsAnError) {
    ScriptEnvironment env;
    // The missing folder makes fopen fail, which is reported as an Error.
    EXPECT_THROW(env.evaluateText("WriteFileStart(BlankClip(), \"" + path("no/such/folder/x.ssa") + "\", \"1\")", "test.avs"), Error);
}

}  // namespace
}  // namespace vcore
