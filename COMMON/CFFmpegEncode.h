// The encoder that drives the conversion core: it asks the script writers for the scripts,
// builds the core's parameter texts and runs it, once for the frame pass and once for the
// final encode.
#pragma once

#include <string>

#include "COMMON/CEncoderBase.h"
#include "COMMON/EncoderInit.h"
#include "COMMON/OutputNumber.h"
#include "COMMON/OutputReservation.h"
#include "platform/Process.h"

namespace velora {

constexpr const char* kScriptName = "velora.avs";

class CFFmpegEncoder : public CEncoderBase {
public:
    explicit CFFmpegEncoder(platform::ProcessRunner& processes = platform::SystemProcesses(),
                            OutputNumberDraw numbers = OutputNumberDraw());

    int WritePreviewScript(MakeJob* job) override;
    int RunFinalEncode(MakeJob* job) override;
    int WriteSlideshowScript(MakeJob* job) override;
    int RunFramePass(MakeJob* job) override;
    int WriteImageScript(MakeJob* job) override;
    int ReservedOperation1(int a, int b, int c) override;
    int ReservedOperation2(int a, int b) override;
    int BuildConvertArguments(const ConversionRecord* record) override;
    int StopConversion() override;
    int StartPipedRun() override;
    int Initialize(const EncoderInit* init) override;
    int ReservedOperation3() override;
    int ReadMediaInfo(const char* path, MediaInfo* info) override;
    int OnConverterEvent(int code, void* data, int value) override;
    int SetScriptSource(int flag) override;

    // The stream, codec and output arguments of the final encode, appended to arguments.
    int AppendFamilyArguments(MakeJob* job);

    // The message for the user from the last failed step of a making (a folder of the user's
    // where the work folder has to go, a work folder that cannot be created or is another
    // making's, no free output name, a Flash page that cannot be written); empty when there is
    // none. Cleared when a making starts.
    const std::string& lastError() const { return lastError_; }
    // True when the last pass failed because the conversion core could not be started or did
    // not exit with 0 (its complaint is in its log); cleared when a new making starts.
    bool coreFailed() const { return coreFailed_; }

    // The output file (and Flash page) reserved for the final encode: removed after a failed
    // making, handed over to the user after a finished one.
    void DiscardOutput() { reservation_.Discard(); }
    void KeepOutput() { reservation_.Keep(); }

    // Events of a piped run.
    static constexpr int kConverterFinished = 1;
    static constexpr int kConverterFailed = 2;

    std::string workFolder;  // no trailing separator
    std::string arguments;   // the parameter text of the run being prepared
    int32_t useScriptSource = 1;
    char programFolder[kPathField] = {};
    // Called from a watching thread while a pass runs, with the running pass's own percentage
    // (frames done of frames due) whenever the conversion core reports a new one.
    ProgressCallback progressCallback = nullptr;
    void* callbackUser = nullptr;
    // Ends the conversion core's run under way and refuses further runs while requested;
    // StopConversion requests it. Null: the runs cannot be stopped.
    platform::ProcessStop* runStop = nullptr;
    int32_t outputNumber = 0;

    bool pipedRunFinished = false;
    bool pipedRunFailed = false;
    ConversionRecord conversion = {};

private:
    std::string ScriptPath() const;
    // Runs the core over arguments; false (and coreFailed) when it did not do its work.
    bool Run();
    // Takes a free output number by creating its files; false when none could be taken.
    bool ReserveOutputNumber(const MakeJob& job);

    platform::ProcessRunner& processes_;
    OutputNumberDraw numbers_;
    std::string lastError_;
    bool coreFailed_ = false;
    OutputReservation reservation_;
};

}  // namespace velora
