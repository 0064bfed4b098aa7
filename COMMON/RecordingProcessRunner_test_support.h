// Test double for the process layer: records every request instead of starting anything.
#pragma once

#include <vector>

#include "platform/Process.h"

namespace velora::testing {

class RecordingProcessRunner : public platform::ProcessRunner {
public:
    platform::ProcessOutcome RunAndWait(const platform::ProcessRequest& request) override {
        requests.push_back(request);
        return {true, 0};
    }
    std::vector<platform::ProcessRequest> requests;
};

}  // namespace velora::testing
