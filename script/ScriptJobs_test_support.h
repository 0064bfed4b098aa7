// Jobs for the script writers' tests: a few slides with chosen frame counts and subtitles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/MakeJob.h"

namespace velora::testing {

struct SlidePlan {
    std::string imagePath;
    int expositionFrames;
    int transitionFrames;
    std::string subtitle;
    std::string transitionName = {};  // empty: the cycle's
};

// Owns its slide array; `job` points into it.
struct TestJob {
    explicit TestJob(const std::vector<SlidePlan>& plans, double frameRate = 25.0, const std::string& music = "",
                     const std::string& outputFolder = "/out/") {
        job = std::make_unique<MakeJob>();
        slides.resize(plans.size());
        for (std::size_t k = 0; k < plans.size(); ++k) {
            CopyField(slides[k].imagePath, plans[k].imagePath.c_str());
            slides[k].expositionFrames = plans[k].expositionFrames;
            slides[k].transitionFrames = plans[k].transitionFrames;
            CopyField(slides[k].subtitle, plans[k].subtitle.c_str());
            CopyField(slides[k].transitionName, plans[k].transitionName.c_str());
        }
        job->slides = slides.data();
        job->slideCount = static_cast<int32_t>(slides.size());
        job->frameRate = frameRate;
        CopyField(job->musicPath, music.c_str());
        CopyField(job->outputPath, outputFolder.c_str());
    }
    // n slides of 125 + 50 frames with the subtitles "Slide 1", "Slide 2", ...
    static TestJob Uniform(int n, double frameRate = 25.0) {
        std::vector<SlidePlan> plans;
        for (int k = 0; k < n; ++k)
            plans.push_back({"/pics/" + std::to_string(k + 1) + ".jpg", 125, 50, "Slide " + std::to_string(k + 1)});
        return TestJob(plans, frameRate);
    }

    std::vector<SlideRecord> slides;
    std::unique_ptr<MakeJob> job;
};

// The lines of a script text, split at LF; a last line without LF is kept.
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The lines that start with `prefix`, in order.
inline std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : SplitLines(text))
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

}  // namespace velora::testing
