#include <cerrno>
#include <cstring>
#include <filesystem>

#include "COMMON/ArgumentText.h"
#include "COMMON/CFFmpegEncode.h"
#include "COMMON/ConversionCoreRunner.h"
#include "COMMON/DebugLog.h"
#include "COMMON/FamilyProfiles.h"
#include "model/Families.h"
#include "COMMON/FlashPage.h"
#include "COMMON/OutputArguments.h"
#include "COMMON/StreamArguments.h"
#include "platform/Paths.h"
#include "platform/ProcessStop.h"
#include "script/ScriptWriters.h"

namespace velora {

namespace {

// The debug log shows a parameter text from its first input on.
std::string FromFirstInput(const std::string& arguments) {
    const size_t input = arguments.find("-i");
    return input == std::string::npos ? std::string() : arguments.substr(input);
}

}  // namespace

CFFmpegEncoder::CFFmpegEncoder(platform::ProcessRunner& processes, OutputNumberDraw numbers)
    : processes_(processes), numbers_(std::move(numbers)) {}

std::string CFFmpegEncoder::ScriptPath() const { return workFolder + platform::kPathSeparator + kScriptName; }

bool CFFmpegEncoder::Run() {
    CoreRunWatch watch;
    watch.stop = runStop;
    if (progressCallback) {
        ProgressCallback callback = progressCallback;
        void* user = callbackUser;
        watch.progress = [callback, user](int percent) { callback(percent, user); };
    }
    coreFailed_ = !CoreRunSucceeded(RunConversionCore(processes_, programFolder, arguments, workFolder, watch));
    return !coreFailed_;
}

int CFFmpegEncoder::WriteImageScript(MakeJob* job) {
    if (!job) return 0;
    lastError_.clear();
    coreFailed_ = false;
    return velora::WriteImageScript(*job, programFolder, workFolder, &lastError_);
}

int CFFmpegEncoder::WriteSlideshowScript(MakeJob* job) {
    if (!job) return 0;
    return velora::WriteSlideshowScript(*job, programFolder, workFolder);
}

int CFFmpegEncoder::WritePreviewScript(MakeJob* job) {
    if (!job) return 0;
    return velora::WritePreviewScript(*job, programFolder, workFolder);
}

int CFFmpegEncoder::RunFramePass(MakeJob* job) {
    if (!job) return 0;
    outputNumber = numbers_.DrawSeeded(*job);
    arguments.clear();
    arguments += kConversionCoreMarker;
    arguments += " ";
    arguments += "-i";
    arguments += " ";
    arguments += platform::QuoteArgument(ScriptPath());
    arguments += " ";
    arguments += " -y ";
    // The frame pass's own output is thrown away with the work folder; the frames are what counts.
    arguments += platform::QuoteArgument(workFolder + platform::kPathSeparator + Decimal(outputNumber) + ".mpg");

    DebugLogWrite(ConversionCorePath(programFolder));
    DebugLogWrite(FromFirstInput(arguments));
    DebugLogWrite("\n");
    // A frame pass that stopped part way leaves the later slides without frames; the final
    // encode would show them black and call the video made.
    return Run() ? 1 : 0;
}

int CFFmpegEncoder::RunFinalEncode(MakeJob* job) {
    if (!job) return 0;
    arguments.clear();
    arguments += kConversionCoreMarker;
    arguments += " ";
    // The music is the first input; the script carries the picture.
    if (job->musicPath[0]) {
        arguments += "-i";
        arguments += " ";
        arguments += platform::QuoteArgument(job->musicPath);
        arguments += " ";
    }
    arguments += "-i";
    arguments += " ";
    arguments += platform::QuoteArgument(ScriptPath());
    arguments += " ";
    // The script runs on with its last picture; three seconds of slack. The music stops with
    // the last picture (fading out to it) unless the user kept the earlier ending, where it
    // runs on into the slack.
    arguments += " -t ";
    arguments += Decimal(static_cast<long long>(job->totalSeconds) + 3);
    AppendMusicArguments(arguments, *job);
    arguments += " ";

    DebugLogWrite(ConversionCorePath(programFolder));
    if (!AppendFamilyArguments(job)) return 0;
    return Run() ? 1 : 0;
}

int CFFmpegEncoder::AppendFamilyArguments(MakeJob* job) {
    if (!job) return 0;
    if (!AppendVideoArguments(arguments, job) || !AppendAudioArguments(arguments, job)) return 0;
    AppendVolumeArgument(arguments, *job);
    if (!AppendFamilyCodecArguments(arguments, *job)) return 0;
    // Never write over an existing video or page: the number drawn at the frame pass may have
    // been taken since, or the final encode may run without a frame pass before it.
    if (!ReserveOutputNumber(*job)) return 0;
    if (!AppendOutputArguments(arguments, *job, outputNumber, programFolder)) {
        if (job->formatFamily == NumberOf(Family::Flash))
            lastError_ = "The Flash page " + std::string(job->outputPath) + kFlashPageSuffix + " could not be written.";
        reservation_.Discard();
        return 0;
    }
    DebugLogWrite(FromFirstInput(arguments));
    return 1;
}

bool CFFmpegEncoder::ReserveOutputNumber(const MakeJob& job) {
    // Another making may take a number between our look and our reservation; a few tries settle
    // that. A folder that refuses new files fails every try.
    constexpr int kTries = 16;
    const char* extension = OutputExtension(job);
    if (!extension) return false;  // a family without an output file: nothing for the user to fix
    for (int tries = 0; tries < kTries; ++tries) {
        outputNumber = numbers_.KeepOrRedraw(job, outputNumber);
        if (OutputNumberTaken(job, outputNumber)) {
            lastError_ = "Every output name is taken: " + std::string(job.outputPath) + " holds a file for each number from 0 to " +
                         Decimal(kLargestOutputNumber) + (extension ? std::string(" with the extension ") + extension : "") +
                         ". Please choose another output folder.";
            return false;
        }
        if (reservation_.Reserve(job, outputNumber)) return true;
        if (reservation_.FailedError() != EEXIST) break;
    }
    lastError_ = "The output file " + reservation_.FailedPath() +
                 " could not be created: " + std::strerror(reservation_.FailedError()) + ".";
    return false;
}

int CFFmpegEncoder::Initialize(const EncoderInit* init) {
    if (!init || !init->progressCallback) return 0;
    progressCallback = init->progressCallback;
    callbackUser = init->callbackUser;
    useScriptSource = init->useScriptSource;
    CopyField(programFolder, init->programFolder);
    return 1;
}

int CFFmpegEncoder::SetScriptSource(int flag) {
    useScriptSource = flag;
    return 1;
}

int CFFmpegEncoder::ReservedOperation1(int, int, int) { return 1; }
int CFFmpegEncoder::ReservedOperation2(int, int) { return 1; }
int CFFmpegEncoder::ReservedOperation3() { return 1; }

// The general conversion of one media file. Making and preview never use it; it builds a
// plain "input, options, output" parameter text for StartPipedRun.
int CFFmpegEncoder::BuildConvertArguments(const ConversionRecord* record) {
    if (!record) return 0;
    conversion = *record;
    arguments.clear();
    arguments += kConversionCoreMarker;
    arguments += " -i ";
    arguments += platform::QuoteArgument(conversion.inputPath);
    arguments += " ";
    arguments += conversion.options;
    arguments += " -y ";
    arguments += platform::QuoteArgument(conversion.outputPath);
    return 1;
}

// Runs the general conversion to its end; the run is synchronous here, so it reports its own
// end as the finishing event.
int CFFmpegEncoder::StartPipedRun() {
    pipedRunFinished = false;
    pipedRunFailed = false;
    platform::ProcessRequest request;
    request.program = ConversionCorePath(programFolder);
    request.parameters = arguments;
    const platform::ProcessOutcome outcome = processes_.RunAndWait(request);
    const bool succeeded = outcome.started && outcome.exitCode == 0;
    OnConverterEvent(succeeded ? kConverterFinished : kConverterFailed, nullptr, outcome.exitCode);
    return outcome.started ? 1 : 0;
}

// Any thread: ends the frame pass or final encode under way (the pass then returns as after a
// run that wrote nothing) and keeps the next runs from starting until the stop is withdrawn.
int CFFmpegEncoder::StopConversion() {
    if (!runStop) return 0;
    runStop->Request();
    return 1;
}

int CFFmpegEncoder::ReadMediaInfo(const char* path, MediaInfo* info) {
    if (!path || !info) return 0;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return 0;
    info->fileSize = static_cast<int64_t>(size);
    return 1;
}

int CFFmpegEncoder::OnConverterEvent(int code, void*, int) {
    pipedRunFinished = true;
    pipedRunFailed = code == kConverterFailed;
    return 1;
}

}  // namespace velora
