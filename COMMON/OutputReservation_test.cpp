/*
 * Tests reservations in a fresh folder for each case. A table of parameterised cases, all for
 * number 7, checks which files exist after Reserve and after Discard, and that a file of the
 * user's keeps its text. One more test walks a single reservation through Keep, Discard and
 * repeated Reserve calls.
 */
#include "COMMON/OutputReservation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "COMMON/TestFolder_test_support.h"

namespace velora {
namespace {

namespace fs = std::filesystem;
using testing::FreshTestFolder;
using testing::ReadText;
using testing::Touch;

// The trailing slash matters because Reserve appends the number straight to outputPath.
MakeJob JobIn(const fs::path& folder, int family, int variant) {
    MakeJob job{};
    CopyField(job.outputPath, (folder.string() + "/").c_str());
    job.formatFamily = family;
    job.variant = variant;
    return job;
}

// The names are sorted, so each case can list its expected files in a fixed order whatever order
// directory_iterator gives.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// reserved is what Reserve must return; after lists every file left in the folder, reserved files
// and the user's file alike.
struct ReservationCase {
    const char* name;
    int family, variant;
    const char* earlier;  // a file of the user's with this name, or null
    bool reserved;
    std::vector<std::string> after;  // the folder's files after the reservation
};

// Number 7 in every case.
const ReservationCase kReservationCases[] = {
    {"FreeVideo", 1, 0, nullptr, true, {"7.avi"}},
    {"FreeFlashVideoAndPage", 6, 1, nullptr, true, {"7-player.html", "7.flv"}},
    {"VideoTaken", 1, 0, "7.avi", false, {"7.avi"}},
    {"FlashPageTakenLeavesNoVideoBehind", 6, 1, "7-player.html", false, {"7-player.html"}},
    {"OtherFamilysFileIsNoObstacle", 9, 0, "7.avi", true, {"7.3gp", "7.avi"}},
};

class Reservations : public ::testing::TestWithParam<ReservationCase> {};

TEST_P(Reservations, TakeOnlyFreeNamesAndNeverTouchTheUsersFiles) {
    const ReservationCase& c = GetParam();
    const fs::path folder = FreshTestFolder("common");
    // Touch writes "earlier video", the text read back below to show the user's file was not
    // replaced.
    if (c.earlier) Touch(folder / c.earlier);
    OutputReservation reservation;
    EXPECT_EQ(reservation.Reserve(JobIn(folder, c.family, c.variant), 7), c.reserved);
    EXPECT_EQ(Names(folder), c.after);
    if (c.earlier) {
        EXPECT_EQ(ReadText(folder / c.earlier), "earlier video");
    }
    // A successful reservation leaves empty files. After a failure, Reserve has already discarded
    // and cleared Paths, so this loop checks nothing.
    for (const std::string& path : reservation.Paths()) EXPECT_EQ(fs::file_size(path), 0u) << path;

    // A failed making takes its reservation back, and only that.
    reservation.Discard();
    // Discard removes only the reservation's own files. After a failed Reserve there are none
    // left, so only the user's file remains.
    EXPECT_EQ(Names(folder), c.earlier ? std::vector<std::string>{c.earlier} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Output, Reservations, ::testing::ValuesIn(kReservationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutputReservation, AKeptOrForgottenReservationStaysWithTheUser) {
    const fs::path folder = FreshTestFolder("common");
    const MakeJob job = JobIn(folder, 1, 0);
    OutputReservation reservation;
    ASSERT_TRUE(reservation.Reserve(job, 1));
    // The finished video is written over the reservation and then kept, so the Discard that
    // follows has nothing to remove.
    std::ofstream(folder / "1.avi") << "finished video";
    reservation.Keep();
    reservation.Discard();
    ASSERT_TRUE(reservation.Reserve(job, 2));
    ASSERT_TRUE(reservation.Reserve(job, 3));  // the unsettled 2 is forgotten, not removed
    reservation.Discard();
    // 1.avi was kept and 2.avi was forgotten. Only 3.avi, the reservation current at the last
    // Discard, is gone.
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"1.avi", "2.avi"}));
    EXPECT_EQ(ReadText(folder / "1.avi"), "finished video");
}

}  // namespace
}  // namespace velora
