// The number that names a making's output files. It is drawn from a generator seeded with the
// time in seconds, and never names a file that already exists: a second making in the same
// second, or an older video with the same number, must not be overwritten.
#pragma once

#include <functional>
#include <random>

#include "model/MakeJob.h"

namespace velora {

constexpr int kLargestOutputNumber = 32767;

// Whether number would name an existing file in the job's output folder: the output file with
// the family's extension or, for Flash, its web page.
bool OutputNumberTaken(const MakeJob& job, int number);

class OutputNumberDraw {
public:
    using Clock = std::function<long long()>;  // the time in whole seconds

    OutputNumberDraw();
    explicit OutputNumberDraw(Clock secondsNow);

    // Seeds the generator from the clock and draws a number that is free for job.
    int DrawSeeded(const MakeJob& job);

    // current when it is still free for job, else the next free number the generator gives.
    int KeepOrRedraw(const MakeJob& job, int current);

private:
    int DrawFree(const MakeJob& job);

    Clock secondsNow_;
    std::minstd_rand generator_;
};

}  // namespace velora
