// The conversion core writes its messages to vcore.log in the work folder, and each run starts
// that log afresh, so by the time a making fails the frame pass's complaint about a picture is
// gone. This runner stands between the encoder and the real one and keeps the first complaint
// of the making, for the user to read: which picture or music file, and why. It keeps the
// core's warnings too (a picture shown only in part), which a successful making passes on.
#pragma once

#include <string>
#include <vector>

#include "platform/Process.h"

namespace velora {

class CoreComplaints : public platform::ProcessRunner {
public:
    explicit CoreComplaints(platform::ProcessRunner& runner) : runner_(&runner) {}
    void Use(platform::ProcessRunner& runner) { runner_ = &runner; }

    platform::ProcessOutcome RunAndWait(const platform::ProcessRequest& request) override;

    // The core's first "vcore: error: " line without the mark, or "the conversion core was
    // stopped by signal N" for a core that was killed; empty while every run went well.
    const std::string& First() const { return first_; }
    // Every "vcore: warning: " line of the making's runs, without the mark, each once.
    const std::vector<std::string>& Warnings() const { return warnings_; }
    // Forgets the last making's complaint and warnings before the next one starts.
    void Clear() {
        first_.clear();
        warnings_.clear();
    }

private:
    platform::ProcessRunner* runner_;
    std::string first_;
    std::vector<std::string> warnings_;
};

}  // namespace velora
