// The output file's name is taken before the final encode: the file is created empty, and only
// if no file of that name exists, in one step of the file system. Two makings into one folder
// (two windows, a window and a batch run) can then never pick the same name, and no file of
// the user's is ever replaced. The conversion core later writes the video over its own empty
// reservation.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/MakeJob.h"

namespace velora {

class OutputReservation {
public:
    OutputReservation() = default;
    // One owner at a time: a copy could remove the files a second time.
    OutputReservation(const OutputReservation&) = delete;
    OutputReservation& operator=(const OutputReservation&) = delete;
    OutputReservation(OutputReservation&& other) noexcept : paths_(std::move(other.paths_)) { other.paths_.clear(); }
    OutputReservation& operator=(OutputReservation&& other) noexcept {
        paths_ = std::move(other.paths_);
        other.paths_.clear();
        return *this;
    }

    // Creates the output file for number (and for Flash its page), empty. False, with nothing
    // left behind, when one of them exists already or cannot be created. An earlier
    // reservation is forgotten, as if kept.
    bool Reserve(const MakeJob& job, int number);

    // A failed making: removes the reserved files, with whatever the core wrote into them.
    void Discard();

    // A finished making: the files are the user's now and are never removed by us.
    void Keep() { paths_.clear(); }

    const std::vector<std::string>& Paths() const { return paths_; }
    // After a failed Reserve: the file that could not be created, and why (errno; EEXIST when
    // it exists already).
    const std::string& FailedPath() const { return failedPath_; }
    int FailedError() const { return failedError_; }

private:
    std::vector<std::string> paths_;
    std::string failedPath_;
    int failedError_ = 0;
};

}  // namespace velora
