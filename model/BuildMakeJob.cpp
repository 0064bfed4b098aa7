#include "model/BuildMakeJob.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>

#include "model/Families.h"
#include "model/SlideMotion.h"
#include "model/TextNumbers.h"
#include "model/TransitionChoices.h"
#include "platform/Paths.h"

namespace velora {

namespace {

constexpr const char* kAllocationFailure = "It encounter a problem,Please restart it to try again!";
constexpr const char* kErrorCaption = "Error";
constexpr const char* kMissingPicture = " not exist!";
constexpr const char* kNoFrameToShow =
    "The slideshow has nothing to show: every slide is on screen for 0 seconds with a transition of 0 seconds. "
    "Please give at least one slide some seconds.";

template <int N>
void Substitute(char (&field)[N], const std::vector<CoreCodecName>& names, int selectedEntry) {
    for (const CoreCodecName& name : names)
        if (name.entry == kEveryEntry || name.entry == selectedEntry) CopyField(field, name.coreName);
}

// For some families the list shows a codec's common name while the conversion core needs the
// encoder library's; the variant tells the argument builder which flavour of the family to
// write.
void ApplyCodecSubstitution(MakeJob& job, int videoEntry, int audioEntry) {
    const FamilyRow* row = FindFamily(job.formatFamily);
    if (!row) return;
    job.variant = row->variantOf(videoEntry, job.variant);
    Substitute(job.videoCodec, row->videoCoreNames, videoEntry);
    Substitute(job.audioCodec, row->audioCoreNames, audioEntry);
}

int HoldToInt(long long value) {
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

bool FileExists(const char* path) {
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

}  // namespace

SlideRecord* AllocateSlideBlock(size_t rows) {
    if (rows != 0 && rows > std::numeric_limits<size_t>::max() / sizeof(SlideRecord)) return nullptr;
    return static_cast<SlideRecord*>(std::calloc(rows, sizeof(SlideRecord)));
}

FrameSize ParseFrameSize(const std::string& text) {
    // "<width> X <height>": the width is what stands before the blank in front of the X, the
    // height what stands after the blank behind it.
    const size_t x = text.find('X');
    if (x == std::string::npos) return {};
    FrameSize size;
    if (x >= 1) size.width = LeadingInteger(std::string_view(text).substr(0, x - 1));
    if (text.size() >= x + 2) size.height = LeadingInteger(std::string_view(text).substr(x + 2));
    return size;
}

BuildResult BuildMakeJob(const MakeJobInputs& inputs, MakeJob& job) {
    const size_t rows = inputs.slides.size();
    if (rows < 1) return {};

    std::memset(&job, 0, sizeof job);
    job.slides = AllocateSlideBlock(rows);
    if (!job.slides) return {BuildOutcome::Failed, kAllocationFailure, kErrorCaption};

    // Everything after this appends names to the folder, so it has to end in a separator.
    CopyField(job.outputPath, platform::WithTrailingSeparator(inputs.outputFolder).c_str());
    if (!inputs.musicPath.empty()) CopyField(job.musicPath, inputs.musicPath.c_str());
    job.music = inputs.music;
    job.subtitles = inputs.subtitles;

    const FrameSize size = ParseFrameSize(inputs.frameSize.text);
    job.width = size.width;
    job.height = size.height;

    CopyField(job.videoCodec, inputs.videoCodec.text.c_str());
    job.videoBitrate = LeadingInteger(inputs.videoBitrate.text);
    job.frameRate = LeadingDecimal(inputs.frameRate.text);
    CopyField(job.aspect, inputs.aspect.text.c_str());
    CopyField(job.audioCodec, inputs.audioCodec.text.c_str());
    job.audioBitrate = LeadingDecimal(inputs.audioBitrate.text);
    job.channels = inputs.channels.index + 1;
    job.sampleRate = LeadingInteger(inputs.sampleRate.text);
    job.volume = inputs.volume;

    // The preview script always plays at its own rate, so its frames are counted at that rate.
    const double framesPerSecond = inputs.stage == kStagePreview ? kPreviewFrameRate : job.frameRate;
    long long totalSeconds = 0;
    for (size_t i = 0; i < rows; ++i) {
        const SlideRow& row = inputs.slides[i];
        SlideRecord& slide = job.slides[i];
        CopyField(slide.imagePath, row.imageFile.c_str());
        if (!FileExists(slide.imagePath)) {
            BuildResult failure{BuildOutcome::Failed, std::string(slide.imagePath) + kMissingPicture, kErrorCaption};
            ReleaseSlides(job);
            return failure;
        }
        const int exposition = LeadingInteger(row.exposition);
        const int transition = LeadingInteger(row.transition);
        slide.expositionFrames = TruncateToInt(exposition * framesPerSecond);
        slide.transitionFrames = TruncateToInt(transition * framesPerSecond);
        CopyField(slide.subtitle, row.subtitle.c_str());
        if (!IsCycle(row.transitionName)) CopyField(slide.transitionName, row.transitionName.c_str());
        SlideMotion motion = SlideMotion::None;
        ParseMotion(row.motion, motion);   // an unknown name (refused by the readers) is a still
        slide.motion = static_cast<int32_t>(motion);
        totalSeconds += static_cast<long long>(exposition) + transition;
    }
    job.totalSeconds = HoldToInt(totalSeconds);
    // Without a single frame the conversion core would write a video with nothing in it.
    long long frames = 0;
    for (size_t i = 0; i < rows; ++i) frames += static_cast<long long>(job.slides[i].expositionFrames) + job.slides[i].transitionFrames;
    if (frames <= 0) {
        ReleaseSlides(job);
        return {BuildOutcome::Failed, kNoFrameToShow, kErrorCaption};
    }

    job.slideCount = static_cast<int32_t>(rows);
    job.formatFamily = inputs.formatFamily;
    job.preview = inputs.stage == kStagePreview ? 1 : 0;
    if (job.preview) return {BuildOutcome::Built, {}, {}};

    ApplyCodecSubstitution(job, inputs.videoCodec.index, inputs.audioCodec.index);
    return {BuildOutcome::Built, {}, {}};
}

}  // namespace velora
