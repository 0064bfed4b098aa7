/*
 * Refuses pictures over the per-picture limit with an error giving their size, and keeps one
 * process-wide count of the bytes held by live DecodeMemoryReservation objects. Construction adds
 * its bytes under the mutex once they fit, and destruction subtracts them and wakes every waiter
 * to check again.
 */
#include "core/filters/DecodeMemory.h"

#include <condition_variable>
#include <mutex>

#include "core/avs/Clip.h"

namespace vcore {

namespace {

// Pictures decoded at once may hold this much between them: room for one picture at the limit
// and the ordinary photos beside it.
constexpr int64_t kSharedBudget = int64_t(512) << 20;

struct Budget {
    std::mutex mutex;
    std::condition_variable released;
    int64_t held = 0;
};

Budget& SharedBudget() {
    static Budget budget;
    return budget;
}

// Rounds up to whole megabytes, so the message never shows a picture over the limit as equal to
// it: 402653185 bytes, one past 384 MB, prints 385.
int64_t Megabytes(int64_t bytes) { return bytes / (int64_t(1) << 20) + (bytes % (int64_t(1) << 20) != 0); }

}  // namespace

void CheckPictureDecodeBytes(const std::string& path, int width, int height, int64_t bytes) {
    if (bytes <= kMaxPictureDecodeBytes) return;
    throw Error("ImageSource: cannot read \"" + path + "\": the picture is " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels and decoding it would take " + std::to_string(Megabytes(bytes)) +
                " MB, more than this program allows for one picture (" + std::to_string(Megabytes(kMaxPictureDecodeBytes)) +
                " MB)");
}

DecodeMemoryReservation::DecodeMemoryReservation(int64_t bytes) : bytes_(bytes) {
    Budget& budget = SharedBudget();
    std::unique_lock lock(budget.mutex);
    // With nothing held, any request proceeds, so one larger than kSharedBudget cannot wait
    // forever.
    budget.released.wait(lock, [&] { return budget.held == 0 || budget.held + bytes_ <= kSharedBudget; });
    budget.held += bytes_;
}

DecodeMemoryReservation::~DecodeMemoryReservation() {
    Budget& budget = SharedBudget();
    {
        std::lock_guard lock(budget.mutex);
        budget.held -= bytes_;
    }
    budget.released.notify_all();
}

}  // namespace vcore
