// Jobs for the script writers' tests: a few slides with chosen frame counts and subtitles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "job/MakeJob.h"

namespace velora::testing {

struct SlideSpec {
    std::string imagePath;
    int expositionFrames;
    int transitionFrames;
    std::string subtitle;
};

// Owns its slide array; `job` points into it.
struct TestJob {
    explicit TestJob(const std::vector<SlideSpec>& specs, double frameRate = 25.0, const std::string& music = "",
                     const std::string& outputFolder = "/out/") {
        job = std::make_unique<MakeJob>();
        slides.resize(specs.size());
        for (std::size_t k = 0; k < specs.size(); ++k) {
            CopyField(slides[k].imagePath, specs[k].imagePath.c_str());
            slides[k].expositionFrames = specs[k].expositionFrames;
            slides[k].transitionFrames = specs[k].transitionFrames;
            CopyField(slides[k].subtitle, specs[k].subtitle.c_str());
        }
        job->slides = slides.data();
        job->slideCount = static_cast<int32_t>(slides.size());
        job->frameRate = frameRate;
        CopyField(job->musicPath, music.c_str());
        CopyField(job->outputPath, outputFolder.c_str());
    }
    // n slides of 125 + 50 frames with the subtitles "Slide 1", "Slide 2", ...
    static TestJob Uniform(int n, double frameRate = 25.0) {
        std::vector<SlideSpec> specs;
        for (int k = 0; k < n; ++k)
            specs.push_back({"/pics/" + std::to_string(k + 1) + ".jpg", 125, 50, "Slide " + std::to_string(k + 1)});
        return TestJob(specs, frameRate);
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
