/*
 * Checks ShellOpen and StartCommandLine against small scripts that record their first argument in
 * an "opened" file and exit with a chosen code, so the mapping from exit codes and missing targets
 * to shell results can be seen without a desktop. TearDown puts the real opener program back after
 * each fixture test. The browser tests at the end set and unset $BROWSER and run a script whose
 * path holds a blank.
 */
#include "platform/ShellOpen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace velora::platform {
namespace {

class ShellOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test: CTest runs them in parallel.
        folder_ = std::filesystem::path(VELORA_TEST_TMP) / "shellopen" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "present.txt") << "x";
    }
    // An empty name restores xdg-open, so a fake opener set by one test is not used by the next.
    void TearDown() override { SetShellOpenProgramForTesting(""); }

    // A stand-in for xdg-open that records its argument and exits with `code`.
    std::string FakeOpener(int code) {
        // The exit code is part of the script name, so each call writes its own script.
        std::string script = (folder_ / ("opener" + std::to_string(code))).string();
        std::ofstream(script) << "#!/bin/sh\necho \"$1\" > \"" << (folder_ / "opened").string()
                              << "\"\nexit " << code << "\n";
        chmod(script.c_str(), 0755);
        return script;
    }
    // Returns an empty line when no opener ran and "opened" does not exist.
    std::string Opened() const {
        std::ifstream in(folder_ / "opened");
        std::string line;
        std::getline(in, line);
        return line;
    }
    std::filesystem::path folder_;
};

TEST_F(ShellOpenTest, HandsExistingTargetsAndAddressesToTheOpener) {
    SetShellOpenProgramForTesting(FakeOpener(0));
    std::string file = (folder_ / "present.txt").string();
    EXPECT_GT(ShellOpen(file), 32);
    EXPECT_EQ(Opened(), file);
    // A target with a scheme is not checked on disk, and the blank survives because the opener
    // gets it as one argument, not as a split text.
    EXPECT_GT(ShellOpen("https://example.org/a b"), 32);
    EXPECT_EQ(Opened(), "https://example.org/a b");
}

TEST_F(ShellOpenTest, OpenerExitCodesMapToShellResults) {
    const struct {
        int exitCode;
        int result;
    } cases[] = {{1, kShellNoAssociation},
                 {2, kShellFileNotFound},
                 {3, kShellNoAssociation},
                 {4, kShellNoAssociation}};
    for (const auto& c : cases) {
        SetShellOpenProgramForTesting(FakeOpener(c.exitCode));
        // Each fake exits at once, well inside the opener's waiting period, so its exit code is
        // what gets mapped.
        EXPECT_EQ(ShellOpen("https://example.org/"), c.result) << "exit " << c.exitCode;
    }
}

TEST_F(ShellOpenTest, MissingLocalTargetsAreRefusedWithoutStartingAnything) {
    SetShellOpenProgramForTesting(FakeOpener(0));
    // Removing "opened" first lets the final check prove that none of the three calls started the
    // opener.
    std::filesystem::remove(folder_ / "opened");
    EXPECT_EQ(ShellOpen((folder_ / "absent.txt").string()), kShellFileNotFound);
    // The parent folder is missing too, which turns "not found" into "path not found".
    EXPECT_EQ(ShellOpen((folder_ / "no-folder" / "absent.txt").string()), kShellPathNotFound);
    EXPECT_EQ(ShellOpen(""), kShellFileNotFound);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "opened"));
}

TEST_F(ShellOpenTest, NoOpenerInstalledMeansNoAssociation) {
    // Starting a program that does not exist fails with ENOENT, which ShellOpen reports as no
    // association.
    SetShellOpenProgramForTesting((folder_ / "no-such-opener").string());
    EXPECT_EQ(ShellOpen("https://example.org/"), kShellNoAssociation);
}

TEST_F(ShellOpenTest, ReplacementTakesOverCompletely) {
    std::string seen;
    SetShellOpenForTesting([&](const std::string& target) {
        seen = target;
        // 26 is not a value ShellOpen produces itself, so getting it back shows the replacement's
        // result is passed through unchanged.
        return 26;
    });
    EXPECT_EQ(ShellOpen("/anything"), 26);
    EXPECT_EQ(seen, "/anything");
    // TearDown restores only the opener program, so the replacement has to be cleared here.
    SetShellOpenForTesting(nullptr);
}

}  // namespace
}  // namespace velora::platform

namespace velora::platform {
namespace {

TEST(BrowserCommandTest, FirstEntryOfBrowserWithPercentOne) {
    setenv("BROWSER", "firefox --new-tab %s:chromium", 1);
    // Everything from the first ':' on is dropped and "%s" becomes "%1".
    EXPECT_EQ(RegisteredBrowserCommand(), "firefox --new-tab %1");
    unsetenv("BROWSER");
    EXPECT_EQ(RegisteredBrowserCommand(), "");
}

TEST(BrowserCommandTest, StartCommandLineRunsTheSplitCommand) {
    std::filesystem::path folder = std::filesystem::path(VELORA_TEST_TMP) / "shellopen" / "browser";
    std::filesystem::create_directories(folder);
    std::string script = (folder / "browser with blank").string();
    std::ofstream(script) << "#!/bin/sh\necho \"$1|$2\" > \"" << (folder / "browsed").string()
                          << "\"\n";
    chmod(script.c_str(), 0755);
    // The quotes keep the path with its blank one argument; the script exits at once, so "browsed"
    // is written by the time the call returns.
    EXPECT_GT(StartCommandLine("\"" + script + "\" --flag \"https://example.org/a b\""), 32);
    std::ifstream in(folder / "browsed");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "--flag|https://example.org/a b");
    // A program that cannot be found maps to "file not found" here, not to "no association" as in
    // ShellOpen.
    EXPECT_EQ(StartCommandLine((folder / "missing-browser").string() + " x"), kShellFileNotFound);
    EXPECT_EQ(StartCommandLine("   "), kShellFileNotFound);
}

}  // namespace
}  // namespace velora::platform
