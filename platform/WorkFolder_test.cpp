/*
 * Exercises the work-folder functions, each test in a fresh root under VELORA_TEST_TMP. The tests
 * cover deleting trees without following links, creating folder paths, preparing, emptying and
 * deleting marked folders, refusing anything of the user's, and keeping the marker when a deletion
 * fails partway. They also cover the lock between processes and the refusal to place an output
 * inside a work folder. FillTree builds a leftover tree with a link to a folder outside, whose
 * file must survive every deletion. LockedEntry makes one entry undeletable, and
 * PrepareInAnotherProcess runs PrepareWorkFolder in a forked child.
 */
#include "platform/WorkFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace velora::platform {
namespace {

namespace fs = std::filesystem;

class WorkFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the root after the current test keeps the tests apart, and removing it first
        // clears whatever an earlier run left.
        root_ = fs::path(VELORA_TEST_TMP) /
                ("work-folder-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ec;
        // Gives the owner full rights on the root again so remove_all can go through it; errors
        // are collected in ec and ignored.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }

    static void Touch(const fs::path& file, const std::string& text = "x") { std::ofstream(file) << text; }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A leftover tree: files at two depths, an empty subfolder and a link to a folder outside.
    void FillTree(const fs::path& folder) {
        fs::create_directories(folder / "sub" / "deeper");
        fs::create_directories(folder / "empty");
        Touch(folder / "velora000000.ebmp");
        Touch(folder / "sub" / "a.txt");
        Touch(folder / "sub" / "deeper" / "b.txt");
        fs::create_directories(root_ / "outside");
        Touch(root_ / "outside" / "keep.txt", "keep");
        // The link points outside the tree, so keep.txt surviving shows that deletion removed the
        // link itself and did not follow it.
        fs::create_directory_symlink(root_ / "outside", folder / "link");
    }

    fs::path root_;
};

TEST_F(WorkFolderTest, DeleteFolderTreeRemovesEverythingDepthFirstButNeverFollowsLinks) {
    const fs::path folder = root_ / "velora";
    FillTree(folder);
    EXPECT_TRUE(DeleteFolderTree(folder.string()));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(Read(root_ / "outside" / "keep.txt"), "keep");
    // A path that never existed counts as deleted.
    EXPECT_TRUE(DeleteFolderTree((root_ / "never-there").string()));
}

TEST_F(WorkFolderTest, CreateFolderPathMakesEveryMissingParentWithoutMovingTheCurrentFolder) {
    const fs::path before = fs::current_path();
    const fs::path deep = root_ / "a" / "b" / "c";
    // The trailing separator is ignored, and 1 reports a fresh creation.
    EXPECT_EQ(CreateFolderPath(deep.string() + "/"), 1);
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_EQ(fs::current_path(), before);

    EXPECT_EQ(CreateFolderPath(deep.string()), 0);  // exists already
    EXPECT_EQ(CreateFolderPath(""), 0);
    Touch(root_ / "file");
    // A file in the middle of the path makes creation fail, which also gives 0.
    EXPECT_EQ(CreateFolderPath((root_ / "file" / "below").string()), 0);
}

TEST_F(WorkFolderTest, PrepareCreatesAMarkedFolder) {
    const fs::path folder = root_ / "out" / "velora";
    EXPECT_EQ(PrepareWorkFolder(folder.string()), WorkFolderState::Ready);
    EXPECT_TRUE(IsWorkFolder(folder.string()));
    EXPECT_TRUE(fs::is_regular_file(folder / kWorkFolderMarker));
}

TEST_F(WorkFolderTest, PrepareEmptiesALeftoverWorkFolder) {
    const fs::path folder = root_ / "velora";
    ASSERT_EQ(PrepareWorkFolder(folder.string()), WorkFolderState::Ready);
    // The tree is filled after the first Prepare, so the second Prepare finds a marked leftover
    // that it must empty down to the marker alone.
    FillTree(folder);
    EXPECT_EQ(PrepareWorkFolder(folder.string()), WorkFolderState::Ready);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_TRUE(IsWorkFolder(folder.string()));
    EXPECT_EQ(Read(root_ / "outside" / "keep.txt"), "keep");
}

TEST_F(WorkFolderTest, PrepareLeavesEverythingOfTheUsersAlone) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& folder, const fs::path& root);
    };
    const Case cases[] = {
        {"folder without marker",
         [](const fs::path& folder, const fs::path&) {
             fs::create_directories(folder / "old shows");
             Touch(folder / "old shows" / "show.mp4", "precious");
         }},
        {"empty folder without marker", [](const fs::path& folder, const fs::path&) { fs::create_directories(folder); }},
        {"file", [](const fs::path& folder, const fs::path&) { Touch(folder, "precious"); }},
        {"link to a marked folder",
         [](const fs::path& folder, const fs::path& root) {
             fs::create_directories(root / "elsewhere");
             Touch(root / "elsewhere" / kWorkFolderMarker);
             Touch(root / "elsewhere" / "show.mp4", "precious");
             // The marker behind the link must not count, because IsWorkFolder looks at the path
             // itself with symlink_status, which reports a link rather than a folder.
             fs::create_directory_symlink(root / "elsewhere", folder);
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty root, so the entry counts cover only that case's tree.
        fs::remove_all(root_);
        fs::create_directories(root_);
        const fs::path folder = root_ / "velora";
        c.make(folder, root_);
        // Counting every entry below the root before and after shows that neither Prepare nor
        // Delete created or removed anything.
        const auto entriesBefore = std::distance(fs::recursive_directory_iterator(root_), fs::recursive_directory_iterator());
        EXPECT_EQ(PrepareWorkFolder(folder.string()), WorkFolderState::NotOurs) << c.name;
        EXPECT_FALSE(DeleteWorkFolder(folder.string())) << c.name;
        EXPECT_EQ(std::distance(fs::recursive_directory_iterator(root_), fs::recursive_directory_iterator()), entriesBefore)
            << c.name;
    }
    // In the link case, the file behind the link must still hold its text.
    EXPECT_EQ(Read(root_ / "elsewhere" / "show.mp4"), "precious");
}

TEST_F(WorkFolderTest, PrepareReportsAFolderThatCannotBeCreated) {
    Touch(root_ / "not-a-folder");
    // create_directories stops at the file, so the parent is no real folder, CreateMarkedFolder
    // fails, and Prepare reports CannotCreate.
    EXPECT_EQ(PrepareWorkFolder((root_ / "not-a-folder" / "velora").string()), WorkFolderState::CannotCreate);
}

TEST_F(WorkFolderTest, DeleteWorkFolderRemovesAMarkedFolder) {
    const fs::path folder = root_ / "velora";
    ASSERT_EQ(PrepareWorkFolder(folder.string()), WorkFolderState::Ready);
    FillTree(folder);
    EXPECT_TRUE(DeleteWorkFolder(folder.string()));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(Read(root_ / "outside" / "keep.txt"), "keep");
}

// Makes one entry undeletable: a read-only folder stops an ordinary user; root needs the
// immutable attribute, where the file system has it.
class LockedEntry {
public:
    explicit LockedEntry(const fs::path& folder) : folder_(folder) {
        fs::create_directories(folder_);
        std::ofstream(folder_ / "held.txt") << "x";
        if (geteuid() != 0) {
            // Without write permission on the folder, a non-root owner cannot unlink held.txt.
            fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
            locked_ = true;
        } else {
            // Root is not stopped by permissions, so the immutable attribute is tried instead;
            // locked_ is true only when chattr succeeds.
            locked_ = std::system(("chattr +i '" + (folder_ / "held.txt").string() + "' 2>/dev/null").c_str()) == 0;
        }
    }
    ~LockedEntry() {
        // Gives the rights back so that TearDown can remove the tree.
        if (geteuid() != 0)
            fs::permissions(folder_, fs::perms::owner_all);
        else if (locked_)
            std::system(("chattr -i '" + (folder_ / "held.txt").string() + "'").c_str());
    }
    bool locked() const { return locked_; }

private:
    fs::path folder_;
    bool locked_ = false;
};

TEST_F(WorkFolderTest, PartlyDeletedWorkFolderKeepsItsMarker) {
    const fs::path folder = root_ / "velora";
    ASSERT_EQ(PrepareWorkFolder(folder.string()), WorkFolderState::Ready);
    Touch(folder / "loose.txt");
    LockedEntry lock(folder / "locked");
    if (!lock.locked()) GTEST_SKIP() << "no way to lock a file here";

    // The locked entry makes the deletion fail, so the marker and the folder stay while loose.txt
    // goes.
    EXPECT_FALSE(DeleteWorkFolder(folder.string()));
    EXPECT_TRUE(IsWorkFolder(folder.string()));
    EXPECT_FALSE(fs::exists(folder / "loose.txt"));
    // The next making still recognises the folder and reuses it.
    EXPECT_EQ(PrepareWorkFolder(folder.string()), WorkFolderState::Ready);
    EXPECT_TRUE(IsWorkFolder(folder.string()));
}

// What another process (another window, a batch run) gets from PrepareWorkFolder right now.
WorkFolderState PrepareInAnotherProcess(const fs::path& folder) {
    // The child inherits the parent's table of held folders, but Take sees a different owner pid
    // and opens the marker anew, so the parent's flock decides the outcome.
    const pid_t child = fork();
    if (child == 0) _exit(int(PrepareWorkFolder(folder.string())));
    int status = 0;
    waitpid(child, &status, 0);
    // The child's result travels as its exit code, and a child that did not exit normally counts
    // as CannotCreate.
    return WIFEXITED(status) ? WorkFolderState(WEXITSTATUS(status)) : WorkFolderState::CannotCreate;
}

TEST_F(WorkFolderTest, AHeldWorkFolderIsAnotherMakingsOnlyOnceReleased) {
    const fs::path folder = root_ / "velora";
    ASSERT_EQ(PrepareWorkFolder(folder.string()), WorkFolderState::Ready);
    Touch(folder / "velora000003.ebmp", "frame of the running making");

    // The parent still holds the folder, so the child gets InUse and the frame file stays.
    EXPECT_EQ(PrepareInAnotherProcess(folder), WorkFolderState::InUse);
    EXPECT_EQ(Read(folder / "velora000003.ebmp"), "frame of the running making");

    ReleaseWorkFolder(folder.string());
    // After the release the child takes the lock and empties the folder; the lock goes away when
    // the child exits.
    EXPECT_EQ(PrepareInAnotherProcess(folder), WorkFolderState::Ready);
    EXPECT_FALSE(fs::exists(folder / "velora000003.ebmp"));
    // The other process has ended, and its hold with it.
    EXPECT_EQ(PrepareWorkFolder(folder.string()), WorkFolderState::Ready);
    // This process holds the folder again, so Delete's Take returns Held and the whole folder is
    // removed.
    EXPECT_TRUE(DeleteWorkFolder(folder.string()));
}

TEST_F(WorkFolderTest, AnOutputFolderInsideAnEarlierWorkFolderIsRefused) {
    const fs::path earlier = root_ / "velora";
    ASSERT_EQ(PrepareWorkFolder(earlier.string()), WorkFolderState::Ready);
    ReleaseWorkFolder(earlier.string());
    Touch(earlier / "12.mp4", "an earlier making's video");
    fs::create_directories(earlier / "deeper" / "still");

    for (const fs::path& output : {earlier, earlier / "deeper" / "still"}) {
        // The trailing slash is stripped, and the nearest marked folder at or above both outputs
        // is earlier itself, even from two levels deeper.
        EXPECT_EQ(EnclosingWorkFolder(output.string() + "/"), earlier.string()) << output;
        // The refusal comes before any creation, so no velora folder appears inside.
        EXPECT_EQ(PrepareWorkFolder((output / "velora").string()), WorkFolderState::InsideWorkFolder) << output;
        EXPECT_FALSE(fs::exists(output / "velora")) << output;
    }
    // Neither the root nor any folder above it carries the marker, so the search ends empty.
    EXPECT_EQ(EnclosingWorkFolder(root_.string()), "");
    EXPECT_EQ(Read(earlier / "12.mp4"), "an earlier making's video");
}

}  // namespace
}  // namespace velora::platform
