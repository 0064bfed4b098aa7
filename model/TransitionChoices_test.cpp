#include "model/TransitionChoices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velora {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> WithBuiltins(std::vector<std::string> found) {
    std::vector<std::string> all{"Cycle"};
    all.insert(all.end(), BuiltinTransitionNames().begin(), BuiltinTransitionNames().end());
    all.insert(all.end(), found.begin(), found.end());
    return all;
}

TEST(TransitionChoices, CycleAndTheBuiltinsComeFirstThenTheFolderOwnScriptsSorted) {
    const fs::path folder = fs::path(VELORA_TEST_TMP) / "transition-choices" / "plugin";
    fs::remove_all(folder);
    fs::create_directories(folder / "folder.avs");
    // A user's own scripts next to the cycle's and a built-in one, a differently cased
    // extension, a file that is no script and a folder that only looks like one.
    for (const char* file : {"zeta.avs", "InCenter.avs", "Dissolve.avs", "Alpha.AVS", "notes.txt", "cycle.avs"})
        std::ofstream(folder / file) << "BlankClip()\n";
    EXPECT_EQ(TransitionChoices(folder.string()), WithBuiltins({"Alpha", "InCenter", "zeta"}));
    EXPECT_EQ(TransitionChoices((folder / "missing").string()), WithBuiltins({}));
    // Names are found regardless of case and come back as the list spells them.
    const std::vector<std::string> choices = TransitionChoices(folder.string());
    EXPECT_EQ(MatchTransition(choices, "ZETA"), "zeta");
    EXPECT_EQ(MatchTransition(choices, "pushleft"), "PushLeft");
    EXPECT_EQ(MatchTransition(choices, "notes"), "");
}

TEST(TransitionChoices, NamesThatCannotBeAScriptOfThePluginFolderAreRefused) {
    struct Case {
        std::string name;
        bool fits;
    };
    const Case cases[] = {
        {"Dissolve", true},          {"My own wipe", true},  {"", false},         {"../Dissolve", false},
        {"sub\\Dissolve", false},    {"a\"b", false},        {"tab\there", false}, {"..", false},
        {std::string(127, 'n'), true}, {std::string(128, 'n'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsTransitionName(c.name), c.fits) << c.name;
    EXPECT_TRUE(IsCycle(""));
    EXPECT_TRUE(IsCycle("cycle"));
    EXPECT_FALSE(IsCycle("Dissolve"));
}

}  // namespace
}  // namespace velora
