#include "model/BuildMakeJob.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>

#include "model/TextNumbers.h"

namespace velora {

namespace {

constexpr const char* kAllocationFailure = "It encounter a problem,Please restart it to try again!";
constexpr const char* kErrorCaption = "Error";
constexpr const char* kMissingPicture = " not exist!";
constexpr const char* kNoFrameToShow =
    "The slideshow has nothing to show: every slide is on screen for 0 seconds with a transition of 0 seconds. "
    "Please give at least one slide some seconds.";

struct IndexedName {
    int index;
    const char* name;
};

// For some families the list shows a codec's common name while the conversion core needs the
// encoder library's; the variant tells the argument builder which flavour of the family to
// write. An index of -2 marks an unused slot.
struct FamilySubstitution {
    int family;
    int (*variant)(int videoIndex, int current);
    IndexedName video[2];
    IndexedName audio[2];
};

constexpr IndexedName kNone{-2, nullptr};

int KeepVariant(int, int current) { return current; }
int VariantIsVideoIndex(int videoIndex, int) { return videoIndex; }
int MovieVariant(int, int) { return 7; }
int PspVariant(int, int) { return 1; }
int PhoneVariant(int, int) { return 0; }
int Mp4PlayerVariant(int videoIndex, int current) {
    // h264 and mpeg4 go into an MP4 container, xvid into AVI.
    switch (videoIndex) {
        case 0:
        case 2: return 5;
        case 1: return 3;
        default: return current;
    }
}

constexpr FamilySubstitution kSubstitutions[] = {
    {1, VariantIsVideoIndex, {{0, "libxvid"}, kNone}, {{0, "libmp3lame"}, kNone}},
    {2, KeepVariant, {kNone, kNone}, {kNone, kNone}},
    {3, KeepVariant, {kNone, kNone}, {kNone, kNone}},
    {4, MovieVariant, {{0, "libx264"}, kNone}, {{0, "libfaac"}, kNone}},
    {5, Mp4PlayerVariant, {{0, "libx264"}, {1, "libxvid"}}, {{0, "libfaac"}, {1, "libmp3lame"}}},
    {6, VariantIsVideoIndex, {kNone, kNone}, {kNone, kNone}},
    {7, VariantIsVideoIndex, {{0, "libxvid"}, {2, "libx264"}}, {{0, "libfaac"}, kNone}},
    {8, PspVariant, {{0, "libx264"}, kNone}, {{0, "libfaac"}, kNone}},
    {9, PhoneVariant, {kNone, kNone}, {{0, "libfaac"}, {1, "libamr_nb"}}},
};

// Flash takes only MP3 sound, whatever the list shows.
constexpr int kFlashFamily = 6;
constexpr const char* kFlashAudioCodec = "libmp3lame";

template <int N>
void Substitute(char (&field)[N], const IndexedName (&names)[2], int selectedIndex) {
    for (const IndexedName& entry : names)
        if (entry.name && entry.index == selectedIndex) CopyField(field, entry.name);
}

void ApplyCodecSubstitution(MakeJob& job, int videoIndex, int audioIndex) {
    for (const FamilySubstitution& rule : kSubstitutions) {
        if (rule.family != job.formatFamily) continue;
        job.variant = rule.variant(videoIndex, job.variant);
        Substitute(job.videoCodec, rule.video, videoIndex);
        Substitute(job.audioCodec, rule.audio, audioIndex);
    }
    if (job.formatFamily == kFlashFamily) CopyField(job.audioCodec, kFlashAudioCodec);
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

    std::string folder = inputs.outputFolder;
    // Everything after this appends names to the folder, so it has to end in a separator.
    if (!folder.empty() && folder.back() != kPathSeparator) folder += kPathSeparator;
    CopyField(job.outputPath, folder.c_str());
    if (!inputs.musicPath.empty()) CopyField(job.musicPath, inputs.musicPath.c_str());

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
    const double framesPerSecond = inputs.stage == kPreviewStage ? kPreviewFrameRate : job.frameRate;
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
    if (inputs.stage == kPreviewStage) return {BuildOutcome::Built, {}, {}};

    ApplyCodecSubstitution(job, inputs.videoCodec.index, inputs.audioCodec.index);
    return {BuildOutcome::Built, {}, {}};
}

}  // namespace velora
