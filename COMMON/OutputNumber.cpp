#include "COMMON/OutputNumber.h"

#include <ctime>
#include <filesystem>
#include <string>

#include "COMMON/FamilyProfiles.h"
#include "COMMON/FlashPage.h"

namespace velora {

namespace {

// A few random tries find a free number in any folder a person fills by hand; after that a
// walk over every number settles it.
constexpr int kRandomTries = 64;

bool Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

long long SystemSeconds() { return static_cast<long long>(std::time(nullptr)); }

}  // namespace

bool OutputNumberTaken(const MakeJob& job, int number) {
    const std::string base = std::string(job.outputPath) + std::to_string(number);
    const char* extension = OutputExtension(job);
    if (Exists(base + (extension ? extension : ""))) return true;
    return job.formatFamily == NumberOf(Family::Flash) && Exists(base + kFlashPageSuffix);
}

OutputNumberDraw::OutputNumberDraw() : OutputNumberDraw(SystemSeconds) {}

OutputNumberDraw::OutputNumberDraw(Clock secondsNow) : secondsNow_(std::move(secondsNow)) {}

int OutputNumberDraw::DrawSeeded(const MakeJob& job) {
    generator_.seed(static_cast<std::minstd_rand::result_type>(secondsNow_()));
    return DrawFree(job);
}

int OutputNumberDraw::KeepOrRedraw(const MakeJob& job, int current) {
    return OutputNumberTaken(job, current) ? DrawFree(job) : current;
}

int OutputNumberDraw::DrawFree(const MakeJob& job) {
    std::uniform_int_distribution<int> numbers(0, kLargestOutputNumber);
    int number = numbers(generator_);
    for (int tries = 1; tries < kRandomTries && OutputNumberTaken(job, number); ++tries) number = numbers(generator_);
    for (int step = 0; step <= kLargestOutputNumber && OutputNumberTaken(job, number); ++step)
        number = number == kLargestOutputNumber ? 0 : number + 1;
    // When every number is taken, the caller finds this one taken too and writes nothing.
    return number;
}

}  // namespace velora
