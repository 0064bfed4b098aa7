/*
 * Makes a slideshow from a command line without a window, as a chain of checks that ends in one
 * making. Run parses the words, reads the saved options and the slide file, and fills in the
 * project header's choices. It then settles the format and the list options, then the transitions,
 * music, subtitles and folders, and builds the job. Only then does it create the encoder and
 * either run the making worker to the end or only the frame pass. BatchRun keeps the encoder, the
 * core's complaints, the progress and the job for those last steps. signals_ points at the watched
 * signals only while a making runs.
 */
#include "app/BatchMode.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <thread>

#include "COMMON/CEncoderCntl.h"
#include "COMMON/DebugLog.h"
#include "app/BatchShowStyle.h"
#include "app/ConsoleWindow.h"
#include "settings/Options.h"
#include "app/ProgramFolder.h"
#include "model/ProjectFile.h"
#include "model/BuildMakeJob.h"
#include "job/CoreComplaints.h"
#include "job/MakingProgress.h"
#include "job/MakingWorker.h"
#include "job/ProgressAnimation.h"
#include "platform/Paths.h"
#include "platform/Shutdown.h"
#include "platform/StopSignals.h"
#include "platform/WorkFolder.h"
#include "platform/ThreadPriority.h"
#include "model/Families.h"
#include "model/JobChoices.h"
#include "model/MusicChoices.h"
#include "model/NamedChoices.h"
#include "model/SubtitleLook.h"
#include "model/TransitionChoices.h"

namespace velora {

namespace {

namespace fs = std::filesystem;

// Never shuts anything down: the batch mode has no such check box.
class NoShutdown : public platform::SystemShutdown {
public:
    bool RequestShutdown() override { return false; }
};

// The project's header choices and music, for every option the command line leaves out. A
// command line that picks another output format drops the header's list choices with the
// header's format: they belong to the project's format (the volume still applies).
BatchArguments WithProjectDefaults(const BatchArguments& arguments, const Project& project, const OptionModel& model) {
    BatchArguments merged = arguments;
    const std::string formatWord = std::string("--") + kFormatWord;
    // Stays true when the command line names no format, or the header names none.
    bool sameFormat = true;
    if (arguments.Has(formatWord)) {
        for (const auto& [word, text] : project.choices)
            if (word == kFormatWord)
                sameFormat = FamilyIndexByName(model, arguments.Value(formatWord)) == FamilyIndexByName(model, text);
    }
    for (const auto& [word, text] : project.choices) {
        const std::string key = "--" + word;
        // The command line wins over the header. With another format, only the header's volume
        // survives: header "MP4 Player" with --format 2 drops the header's video-codec.
        if (merged.Has(key) || (!sameFormat && word != kVolumeWord)) continue;
        merged.values[key] = text;
    }
    // The header's music is only a default; an explicit --music replaces it.
    if (!project.musicPath.empty() && !merged.Has("--music")) merged.values["--music"] = project.musicPath;
    return merged;
}

// --format counts like the window's family list.
int DefaultFormat() {
    SlideShowOptions saved{};
    CopySlideShowOptions(&saved);
    // A saved outFmt that maps to no family falls back to kFirstStartFamily; the result is a list
    // index, like --format.
    return ListIndexOf(FamilyAtListIndex(saved.outFmt).value_or(kFirstStartFamily));
}

// Every frame file of the frame pass: frames 0 and 1 hold the first slide, k + 1 slide k.
bool FramesAreThere(const std::string& workFolder, int slideCount) {
    // Inclusive bound: slideCount + 1 files are due, so two slides need velora000000 to
    // velora000002.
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
    // Every early return of Run passes through here, so job_'s slides are released whether or not
    // a making ran.
    ~BatchRun() { ReleaseSlides(job_); }

    int Run(const std::vector<std::string>& words);

private:
    // Each named transition is one of the program's choices, spelt as its script file is.
    std::string ResolveTransitionNames(std::vector<SlideRow>& rows) const {
        // The choices come from the program folder's plugin scripts, so the program folder must be
        // known before this runs.
        const std::vector<std::string> choices = TransitionChoices((std::filesystem::path(programFolder_) / "plugin").string());
        for (size_t k = 0; k < rows.size(); ++k) {
            std::string& name = rows[k].transitionName;
            if (IsCycle(name)) continue;
            // An empty match means no choice fits. A match replaces the row's spelling, so
            // "sparkle" becomes "Sparkle" as its script file is named.
            const std::string match = MatchTransition(choices, name);
            if (match.empty()) {
                std::string known;
                for (const std::string& choice : choices) known += (known.empty() ? "" : ", ") + choice;
                // Stops at the first unknown name, numbering slides from 1 and listing every valid
                // choice.
                return "slide " + std::to_string(k + 1) + ": there is no transition named \"" + name +
                       "\". Valid: " + known;
            }
            name = match;
        }
        return {};
    }

    int UsageError(const std::string& message) {
        // Every argument or slide file refusal prints the usage text after the message and gives
        // kBatchUsageError.
        err_ << "velora: " << message << "\n\n" << BatchUsage();
        return kBatchUsageError;
    }
    std::string ResolveFolders(const BatchArguments& arguments, MakeJobInputs& inputs);
    int Make(bool openOutputFolder);
    int MakeFramesOnly();
    void ReportCoreComplaint() {
        // Only the first complaint is printed.
        if (!coreRuns_.First().empty()) err_ << "The conversion core reported: " << coreRuns_.First() << '\n';
    }
    // A picture shown only in part is named, whatever the making's outcome.
    void ReportCoreWarnings() {
        for (const std::string& warning : coreRuns_.Warnings()) err_ << "The conversion core warned: " << warning << '\n';
    }

    const BatchEnvironment& environment_;
    std::ostream& out_;
    std::ostream& err_;
    std::string programFolder_;
    // Starts on the system's processes; Run swaps in the environment's runner before the encoder
    // is created.
    CoreComplaints coreRuns_{platform::SystemProcesses()};
    CEncoderCntl encoder_;
    MakingProgress progress_;
    MakeJob job_{};
    // Set while a making runs with the signals watched.
    const platform::StopSignals* signals_ = nullptr;
};

std::string BatchRun::ResolveFolders(const BatchArguments& arguments, MakeJobInputs& inputs) {
    std::error_code error;
    if (arguments.Has("--music")) {
        // The conversion core runs inside the work folder, so every path it gets is absolute.
        const fs::path music = fs::absolute(arguments.Value("--music"), error).lexically_normal();
        if (error || !fs::is_regular_file(music)) return "the music file " + arguments.Value("--music") + " does not exist";
        inputs.musicPath = music.string();
    }
    // An error here cannot come from the music step: a music error already returned.
    const fs::path output = fs::absolute(arguments.Value("--output"), error).lexically_normal();
    // Creates missing parent folders too; an existing folder is used as it is.
    if (!error && !fs::is_directory(output)) fs::create_directories(output, error);
    if (error || !fs::is_directory(output)) return "can not use the output folder " + arguments.Value("--output");
    inputs.outputFolder = platform::WithTrailingSeparator(output.string());

    return {};
}

int BatchRun::Make(bool openOutputFolder) {
    // The value job_.outputPath has before the worker runs. The later failure checks use this
    // copy; success prints job_.outputPath as the worker leaves it.
    const std::string jobOutputFolder = job_.outputPath;
    ConsoleWindow window(err_, openOutputFolder, environment_.terminal);
    NoShutdown noShutdown;
    // Shared by reference with the worker; they live only as long as this call.
    std::atomic<int> busy{1}, stage{kStageIdle};
    WorkerContext context{window, encoder_, job_, busy, stage, jobOutputFolder, programFolder_, {}};
    context.progress = &progress_;
    context.platform.timeouts = environment_.timeouts;
    context.platform.shutdown = &noShutdown;
    context.platform.shellOpen = environment_.shellOpen;

    int made = 0;
    // Joined at once, so Make blocks until the worker ends; a nonzero result means the making
    // succeeded.
    platform::StartIdleThread([&] { made = RunMakingWorker(context); }).join();

    ReportCoreWarnings();
    if (made) {
        out_ << job_.outputPath << '\n';
        return kBatchSucceeded;
    }
    // A signal outranks any other failure report: what the stopped making left is removed and the
    // exit code names the signal.
    if (signals_ && signals_->Received()) {
        // A core that the terminal's own signal ended before the stop was asked for fails its
        // pass rather than being stopped: the making leaves nothing behind all the same.
        if (!encoder_.ConversionStopped()) err_ << kMakingStoppedText << '\n';
        RemoveStoppedMaking(job_, WorkFolderOf(jobOutputFolder));
        return platform::ExitCodeForSignal(signals_->Received());
    }
    // The generic failure text is printed only when the console collected no message of its own.
    if (window.Messages().empty()) err_ << kBuildFailedText << '\n';
    ReportCoreComplaint();
    // The work folder was refused (the user's, another making's): there is nothing of ours to point at.
    if (!encoder_.LastError().empty()) return kBatchMakingFailed;
    const std::string workFolder = WorkFolderOf(jobOutputFolder);
    // Tells the three failures apart by what is on disk: a kept work folder, a vanished output
    // folder, or an output folder that could not take one.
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
    // Derived before the frame pass, because the signal path must delete this same folder.
    const std::string workFolder = WorkFolderOf(job_.outputPath);
    const int slideCount = job_.slideCount;
    err_ << kPreparingImageText << '\n';
    const bool prepared = encoder_.PrepareFrames(&job_);
    // Checked before the pass's result, so a stopped pass removes its work folder instead of
    // reporting missing frames.
    if (signals_ && signals_->Received()) {
        platform::DeleteWorkFolder(workFolder);
        err_ << kMakingStoppedText << '\n';
        return platform::ExitCodeForSignal(signals_->Received());
    }
    ReportCoreWarnings();
    if (!prepared && !encoder_.LastError().empty()) {
        err_ << encoder_.LastError() << '\n';
        return kBatchMakingFailed;
    }
    // A reported success still counts as failure unless every frame file exists: three slides need
    // four frames.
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
    if (parsed.arguments.flags.count("--help")) {
        out_ << BatchUsage();
        return kBatchSucceeded;
    }

    // An empty program folder in the environment means the executable's own folder.
    programFolder_ = environment_.programFolder.empty() ? ProgramFolder() : environment_.programFolder;
    const SettingsLocation location = ChooseSettingsLocation(programFolder_);
    // Must come before DefaultFormat and the saved style copies, which read these options.
    ReadOptions(location);

    // A project file is a slide file whose header holds the choices it was saved with.
    ProjectReadResult slides = ReadProjectFile(parsed.arguments.slidesFile);
    if (!slides.error.empty()) return UsageError(slides.error);

    OptionModel model;
    // Merged before the format is settled, so a header's format counts as if typed on the command
    // line.
    const BatchArguments arguments = WithProjectDefaults(parsed.arguments, slides.project, model);
    int format = DefaultFormat();
    if (arguments.Has("--format")) {
        const std::optional<int> named = FamilyIndexByName(model, arguments.Value("--format"));
        if (!named)
            return UsageError("--format \"" + arguments.Value("--format") + "\" is not an output format. Valid: " +
                              FamilyChoicesText(model));
        format = *named;
    }
    // The format is settled first, since the family defaults and codec rules depend on it.
    if (const std::string problem = ApplyBatchOptions(model, format, arguments); !problem.empty())
        return UsageError(problem);

    if (const std::string problem = ResolveTransitionNames(slides.project.slides); !problem.empty())
        return UsageError(arguments.slidesFile + ", " + problem);

    MakeJobInputs inputs;
    inputs.slides = slides.project.slides;
    TakeOptionChoices(model, inputs);
    inputs.volume = model.Volume();
    ShowStyleOptions savedStyle{};
    CopyShowStyleOptions(&savedStyle);
    // Saved style first, then the batch words override it; subtitles follow the same order.
    inputs.music = MusicPlayFromOptions(savedStyle);
    if (const std::string problem = ApplyBatchMusicOptions(arguments, inputs.music); !problem.empty())
        return UsageError(problem);
    inputs.subtitles = SubtitleLookFromOptions(savedStyle);
    if (const std::string problem = ApplyBatchSubtitleOptions(arguments, inputs.subtitles); !problem.empty())
        return UsageError(problem);
    inputs.formatFamily = model.FormatFamily();
    inputs.stage = kStageIdle;
    // Last of the argument checks, so an earlier refusal never creates the output folder.
    if (const std::string problem = ResolveFolders(arguments, inputs); !problem.empty()) return UsageError(problem);

    const BuildResult built = BuildMakeJob(inputs, job_);
    // A file with only comments is an argument error; a build failure is a making failure.
    if (built.outcome == BuildOutcome::NothingToDo) return UsageError(arguments.slidesFile + " lists no slides");
    if (built.outcome == BuildOutcome::Failed) {
        err_ << built.failureMessage << '\n';
        return kBatchMakingFailed;
    }

    GeneralOptions general{};
    CopyGeneralOptions(&general);
    EncoderInit init{general.core == 1 ? 1 : 0, MakingProgress::Callback, &progress_, 0, {}};
    CopyField(init.programFolder, programFolder_.c_str());
    DebugLogOpen(location.optionsFolder);
    // The process runner must be chosen before CreateEncoder, which receives coreRuns_.
    coreRuns_.Use(environment_.processes ? *environment_.processes : platform::SystemProcesses());
    encoder_.CreateEncoder(&init, coreRuns_);

    // Watched from before the worker starts, so that no thread of the making takes a signal.
    std::optional<platform::StopSignals> signals;
    // The handler only asks the encoder to stop; Make or MakeFramesOnly then sees Received() and
    // cleans up.
    if (environment_.stopOnSignals) {
        signals.emplace([this](int) { encoder_.StopConversion(); });
        signals_ = &*signals;
    }
    encoder_.AllowConversion();
    // --frames-only takes precedence: with it, --open has no effect.
    const int result = arguments.flags.count("--frames-only") ? MakeFramesOnly() : Make(arguments.flags.count("--open") > 0);
    // Cleared before the optional it points into goes out of scope.
    signals_ = nullptr;
    DebugLogClose();
    return result;
}

}  // namespace

std::string ApplyBatchOptions(OptionModel& model, int format, const BatchArguments& arguments) {
    std::map<std::string, std::string> values;
    for (const auto& [word, value] : arguments.values)
        if (word.rfind("--", 0) == 0 && IsChoiceWord(word.substr(2))) values[word.substr(2)] = value;
    // The format comes in as a list index, so its word must not be applied as a list choice.
    values.erase(kFormatWord);
    const std::vector<std::string> problems = ApplyNamedChoices(model, format, values, "--");
    // Only the first of several problems is returned.
    return problems.empty() ? std::string() : problems.front();
}

int RunBatchMode(const std::vector<std::string>& words, const BatchEnvironment& environment, std::ostream& out,
                 std::ostream& err) {
    // A fresh BatchRun per call, so no encoder, job or progress carries over between runs.
    BatchRun run(environment, out, err);
    return run.Run(words);
}

}  // namespace velora
