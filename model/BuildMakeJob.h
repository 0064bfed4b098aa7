// Building the make job from what the window (or the batch mode) shows: the slide rows and the
// option lists, read once. Free of any toolkit; the caller shows a failure's message.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/MakeJob.h"

namespace velora {

// One row of the slide list, as its columns show it.
struct SlideRow {
    std::string imageFile;
    std::string exposition;  // whole seconds
    std::string transition;  // whole seconds
    std::string subtitle;
    std::string transitionName = {};  // empty or "Cycle": the cycle's next transition
    std::string motion = {};          // a motion name (SlideMotion.h); empty or "None": a still
};

// One drop-down list: the selected entry's index (-1 when none) and its text.
struct OptionChoice {
    int index = -1;
    std::string text;
};

struct MakeJobInputs {
    std::vector<SlideRow> slides;
    OptionChoice videoCodec;
    OptionChoice audioCodec;
    OptionChoice frameRate;
    OptionChoice videoBitrate;
    OptionChoice frameSize;  // "640 X 480"
    OptionChoice aspect;
    OptionChoice audioBitrate;
    OptionChoice sampleRate;
    OptionChoice channels;  // "Mono", "Stereo"
    int volume = 256;       // slider position, 0..768, 256 = unchanged loudness
    std::string musicPath;  // empty: no music
    MusicPlay music = kDefaultMusicPlay;
    SubtitleLook subtitles{};  // zeroed: the default look
    std::string outputFolder;
    int formatFamily = 1;
    int stage = 0;  // kStagePreview builds the job for the preview
};

enum class BuildOutcome {
    Built,       // the job is filled and owns its slide block
    NothingToDo, // the slide list is empty; the job was not touched
    Failed,      // the caller shows failureMessage with failureCaption; the job has no slides
};

struct BuildResult {
    BuildOutcome outcome = BuildOutcome::NothingToDo;
    std::string failureMessage;
    std::string failureCaption;
};

// The preview script plays at this rate, whatever the chosen output frame rate.
constexpr double kPreviewFrameRate = 25.0;

// `stage` values: what the window and its workers are doing; the job is built differently for
// the preview.
constexpr int kStageIdle = 0;
constexpr int kStagePreparingImages = 1;
constexpr int kStageMaking = 2;
constexpr int kStagePreview = 3;

// Fills job from inputs. On Built, job.slides is a calloc block the making or preview worker
// releases with ReleaseSlides.
BuildResult BuildMakeJob(const MakeJobInputs& inputs, MakeJob& job);

// A zeroed block of rows slide records; null when rows * record size overflows or the memory
// is not there.
SlideRecord* AllocateSlideBlock(size_t rows);

// Width and height from a size text "<width> X <height>" (one blank on each side of the X).
struct FrameSize {
    int width = 0;
    int height = 0;
};
FrameSize ParseFrameSize(const std::string& text);

}  // namespace velora
