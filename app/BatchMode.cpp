#include "app/BatchMode.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "COMMON/CEncoderCntl.h"
#include "COMMON/DebugLog.h"
#include "app/ConsoleWindow.h"
#include "settings/Options.h"
#include "app/ProgramFolder.h"
#include "app/SlidesFile.h"
#include "model/BuildMakeJob.h"
#include "job/CoreComplaints.h"
#include "job/MakingWorker.h"
#include "platform/Paths.h"
#include "platform/Shutdown.h"
#include "platform/ThreadPriority.h"
#include "model/Families.h"
#include "model/JobChoices.h"
#include "model/TransitionChoices.h"

namespace velora {

namespace {

namespace fs = std::filesystem;

// Lists that take a text and run no rule; the codecs come first, with their rules.
struct ListWord {
    const char* word;
    OptionList list;
};
constexpr ListWord kPlainListWords[] = {
    {"--frame-rate", OptionList::FrameRate},     {"--video-bitrate", OptionList::VideoBitrate},
    {"--size", OptionList::FrameSize},           {"--aspect", OptionList::Aspect},
    {"--channels", OptionList::Channels},        {"--audio-bitrate", OptionList::AudioBitrate},
    {"--sample-rate", OptionList::SampleRate},
};

// Never shuts anything down: the batch mode has no such check box.
class NoShutdown : public platform::SystemShutdown {
public:
    bool RequestShutdown() override { return false; }
};

void IgnoreProgress(int32_t, void*) {}

bool ParseWholeNumber(const std::string& text, int minimum, int maximum, int& value) {
    if (text.empty() || text.size() > 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::stoi(text);
    return value >= minimum && value <= maximum;
}

std::string QuotedList(const std::vector<std::string>& entries) {
    std::string list;
    for (const std::string& entry : entries) list += (list.empty() ? "\"" : ", \"") + entry + "\"";
    return list;
}

std::string FamilyName(const OptionModel& model) {
    return std::to_string(model.SelectedIndex(OptionList::Family)) + " (" + model.SelectedText(OptionList::Family) + ")";
}

std::string NotInList(const OptionModel& model, const std::string& word, const std::string& text,
                      OptionList list) {
    return word + " \"" + text + "\" is not offered for output format " + FamilyName(model) +
           ". Valid texts: " + QuotedList(model.List(list).entries);
}

std::string FormatChoices(const OptionModel& model) {
    const std::vector<std::string>& names = model.List(OptionList::Family).entries;
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) list += (i ? ", " : "") + std::to_string(i) + " \"" + names[i] + "\"";
    return list;
}

std::string FixingCodec(const OptionModel& model, OptionList list) {
    const OptionList codec = model.CodecThatFixes(list);
    return (codec == OptionList::AudioCodec ? "audio codec \"" : "video codec \"") + model.SelectedText(codec) + "\"";
}

// A user action on a codec list: the text picks the entry, then the codec's rule runs.
std::string PickCodec(OptionModel& model, const BatchArguments& arguments, const char* word, OptionList list,
                      void (OptionModel::*pick)(int)) {
    if (!arguments.Has(word)) return {};
    const int index = model.IndexOf(list, arguments.Value(word));
    if (index < 0) return NotInList(model, word, arguments.Value(word), list);
    (model.*pick)(index);
    return {};
}

// --format counts like the window's family list.
int DefaultFormat() {
    SlideShowOptions saved{};
    CopySlideShowOptions(&saved);
    return ListIndexOf(FamilyAtListIndex(saved.outFmt).value_or(kFirstStartFamily));
}

// Every frame file of the frame pass: frames 0 and 1 hold the first slide, k + 1 slide k.
bool FramesAreThere(const std::string& workFolder, int slideCount) {
    for (int frame = 0; frame <= slideCount; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "velora%06d.ebmp", frame);
        if (!fs::exists(fs::path(workFolder) / name)) return false;
    }
    return true;
}

class BatchRun {
public:
    BatchRun(const BatchEnvironment& environment, std::ostream& out, std::ostream& err)
        : environment_(environment), out_(out), err_(err) {}
    ~BatchRun() { ReleaseSlides(job_); }

    int Run(const std::vector<std::string>& words);

private:
    // Each named transition is one of the program's choices, spelt as its script file is.
    std::string ResolveTransitionNames(std::vector<SlideRow>& rows) const {
        const std::vector<std::string> choices = TransitionChoices((std::filesystem::path(programFolder_) / "plugin").string());
        for (size_t k = 0; k < rows.size(); ++k) {
            std::string& name = rows[k].transitionName;
            if (IsCycle(name)) continue;
            const std::string match = MatchTransition(choices, name);
            if (match.empty()) {
                std::string known;
                for (const std::string& choice : choices) known += (known.empty() ? "" : ", ") + choice;
                return "slide " + std::to_string(k + 1) + ": there is no transition named \"" + name +
                       "\". Valid: " + known;
            }
            name = match;
        }
        return {};
    }

    int UsageError(const std::string& message) {
        err_ << "velora: " << message << "\n\n" << BatchUsage();
        return kBatchUsageError;
    }
    std::string ResolveFolders(const BatchArguments& arguments, MakeJobInputs& inputs);
    int Make(bool openOutputFolder);
    int MakeFramesOnly();
    void ReportCoreComplaint() {
        if (!coreRuns_.First().empty()) err_ << "The conversion core reported: " << coreRuns_.First() << '\n';
    }

    const BatchEnvironment& environment_;
    std::ostream& out_;
    std::ostream& err_;
    std::string programFolder_;
    CoreComplaints coreRuns_{platform::SystemProcesses()};
    CEncoderCntl encoder_;
    MakeJob job_{};
};

std::string BatchRun::ResolveFolders(const BatchArguments& arguments, MakeJobInputs& inputs) {
    std::error_code error;
    if (arguments.Has("--music")) {
        // The conversion core runs inside the work folder, so every path it gets is absolute.
        const fs::path music = fs::absolute(arguments.Value("--music"), error).lexically_normal();
        if (error || !fs::is_regular_file(music)) return "the music file " + arguments.Value("--music") + " does not exist";
        inputs.musicPath = music.string();
    }
    const fs::path output = fs::absolute(arguments.Value("--output"), error).lexically_normal();
    if (!error && !fs::is_directory(output)) fs::create_directories(output, error);
    if (error || !fs::is_directory(output)) return "can not use the output folder " + arguments.Value("--output");
    inputs.outputFolder = platform::WithTrailingSeparator(output.string());

    return {};
}

int BatchRun::Make(bool openOutputFolder) {
    const std::string jobOutputFolder = job_.outputPath;
    ConsoleWindow window(err_, openOutputFolder);
    NoShutdown noShutdown;
    std::atomic<int> busy{1}, stage{kStageIdle};
    WorkerContext context{window, encoder_, job_, busy, stage, jobOutputFolder, programFolder_, {}};
    context.platform.timeouts = environment_.timeouts;
    context.platform.shutdown = &noShutdown;
    context.platform.shellOpen = environment_.shellOpen;

    int made = 0;
    platform::StartIdleThread([&] { made = RunMakingWorker(context); }).join();

    if (made) {
        out_ << job_.outputPath << '\n';
        return kBatchSucceeded;
    }
    if (window.Messages().empty()) err_ << kBuildFailedText << '\n';
    ReportCoreComplaint();
    const std::string workFolder = WorkFolderOf(jobOutputFolder);
    if (fs::exists(workFolder))
        err_ << "The work folder " << workFolder << " is kept; the conversion core's messages are in "
             << workFolder << "/vcore.log\n";
    else if (!fs::is_directory(jobOutputFolder))
        err_ << "The output folder " << jobOutputFolder << " is no longer there.\n";
    else
        err_ << "The work folder " << workFolder << " could not be created: the output folder can not be written to.\n";
    return kBatchMakingFailed;
}

int BatchRun::MakeFramesOnly() {
    const std::string workFolder = WorkFolderOf(job_.outputPath);
    const int slideCount = job_.slideCount;
    err_ << kPreparingImageText << '\n';
    const bool prepared = encoder_.PrepareFrames(&job_);
    if (!prepared && !encoder_.LastError().empty()) {
        err_ << encoder_.LastError() << '\n';
        return kBatchMakingFailed;
    }
    if (!prepared || !FramesAreThere(workFolder, slideCount)) {
        ReportCoreComplaint();
        err_ << "The frame pass did not write every frame; see " << workFolder << "/vcore.log\n";
        return kBatchMakingFailed;
    }
    out_ << workFolder << '\n';
    return kBatchSucceeded;
}

int BatchRun::Run(const std::vector<std::string>& words) {
    const BatchArgumentsResult parsed = ParseBatchArguments(words);
    if (!parsed.error.empty()) return UsageError(parsed.error);
    const BatchArguments& arguments = parsed.arguments;
    if (arguments.flags.count("--help")) {
        out_ << BatchUsage();
        return kBatchSucceeded;
    }

    programFolder_ = environment_.programFolder.empty() ? ProgramFolder() : environment_.programFolder;
    const SettingsLocation location = ChooseSettingsLocation(programFolder_);
    ReadOptions(location);

    OptionModel model;
    int format = DefaultFormat();
    if (arguments.Has("--format") && !ParseWholeNumber(arguments.Value("--format"), 0, kFamilyCount - 1, format))
        return UsageError("--format \"" + arguments.Value("--format") + "\" is not an output format. Valid: " +
                          FormatChoices(model));
    if (const std::string problem = ApplyBatchOptions(model, format, arguments); !problem.empty())
        return UsageError(problem);

    SlidesFileResult slides = ReadSlidesFile(arguments.slidesFile);
    if (!slides.error.empty()) return UsageError(slides.error);
    if (const std::string problem = ResolveTransitionNames(slides.rows); !problem.empty())
        return UsageError(arguments.slidesFile + ", " + problem);

    MakeJobInputs inputs;
    inputs.slides = slides.rows;
    TakeOptionChoices(model, inputs);
    inputs.volume = model.Volume();
    inputs.formatFamily = model.FormatFamily();
    inputs.stage = kStageIdle;
    if (const std::string problem = ResolveFolders(arguments, inputs); !problem.empty()) return UsageError(problem);

    const BuildResult built = BuildMakeJob(inputs, job_);
    if (built.outcome == BuildOutcome::NothingToDo) return UsageError(arguments.slidesFile + " lists no slides");
    if (built.outcome == BuildOutcome::Failed) {
        err_ << built.failureMessage << '\n';
        return kBatchMakingFailed;
    }

    GeneralOptions general{};
    CopyGeneralOptions(&general);
    EncoderInit init{general.core == 1 ? 1 : 0, IgnoreProgress, nullptr, 0, {}};
    CopyField(init.programFolder, programFolder_.c_str());
    DebugLogOpen(location.optionsFolder);
    coreRuns_.Use(environment_.processes ? *environment_.processes : platform::SystemProcesses());
    encoder_.CreateEncoder(&init, coreRuns_);

    const int result = arguments.flags.count("--frames-only") ? MakeFramesOnly() : Make(arguments.flags.count("--open") > 0);
    DebugLogClose();
    return result;
}

}  // namespace

std::string ApplyBatchOptions(OptionModel& model, int format, const BatchArguments& arguments) {
    model.SetFamily(format);
    if (std::string problem = PickCodec(model, arguments, "--video-codec", OptionList::VideoCodec,
                                        &OptionModel::SetVideoCodecIndex);
        !problem.empty())
        return problem;
    if (std::string problem = PickCodec(model, arguments, "--audio-codec", OptionList::AudioCodec,
                                        &OptionModel::SetAudioCodecIndex);
        !problem.empty())
        return problem;

    for (const ListWord& row : kPlainListWords) {
        if (!arguments.Has(row.word)) continue;
        const std::string& text = arguments.Value(row.word);
        const OptionListState& state = model.List(row.list);
        const int index = model.IndexOf(row.list, text);
        if (index < 0) return NotInList(model, row.word, text, row.list);
        // A list a codec has fixed (AMR sound is mono at 8000 Hz, a disc target writes its
        // own rates) is greyed out in the window; only its fixed text is accepted.
        if (!state.enabled && index != state.selected)
            return std::string(row.word) + " is fixed at \"" + model.SelectedText(row.list) + "\" with " +
                   FixingCodec(model, row.list) + ". Valid texts: \"" + model.SelectedText(row.list) + "\"";
        model.Pick(row.list, index);
    }

    if (arguments.Has("--volume")) {
        int volume = 0;
        if (!ParseWholeNumber(arguments.Value("--volume"), 0, kVolumeMaximum, volume))
            return "--volume \"" + arguments.Value("--volume") + "\" is not a volume. Valid: 0 to 768 (256 = 100 %)";
        model.SetVolume(volume);
    }
    return {};
}

int RunBatchMode(const std::vector<std::string>& words, const BatchEnvironment& environment, std::ostream& out,
                 std::ostream& err) {
    BatchRun run(environment, out, err);
    return run.Run(words);
}

}  // namespace velora
