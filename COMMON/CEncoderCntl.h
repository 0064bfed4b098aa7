// The window's handle on the encoder: creates it once and runs the three compound steps of a
// making and a preview.
#pragma once

#include <string>

#include "COMMON/CEncoderBase.h"
#include "COMMON/EncoderInit.h"
#include "platform/Process.h"
#include "platform/ProcessStop.h"

namespace velora {

class CFFmpegEncoder;

class CEncoderCntl {
public:
    // The encoder is not deleted here: it lives until the process ends.
    virtual ~CEncoderCntl() = default;

    // Creates the conversion-core encoder (kind 0) and initialises it. Returns 0 for a null
    // init, another kind or a failed allocation (encoder stays null), else Initialize's result.
    int CreateEncoder(const EncoderInit* init, platform::ProcessRunner& processes = platform::SystemProcesses());

    // Image script, then frame pass.
    int PrepareFrames(MakeJob* job);
    // Composition script, then final encode.
    int MakeVideo(MakeJob* job);
    // Preview script.
    int PreparePreview(MakeJob* job);

    // Stopping a making or preview, from any thread: the conversion core's run under way ends
    // and no further run starts until AllowConversion, which the next making calls first.
    int StopConversion();
    void AllowConversion() { runStop_.Reset(); }
    bool ConversionStopped() const { return runStop_.Requested(); }
    // The same stop, for the other programs of a making (the preview's player).
    platform::ProcessStop& RunStop() { return runStop_; }

    // The conversion-core encoder, when that is what was created.
    CFFmpegEncoder* ffmpegEncoder() const;
    // The user's message from the last failed script step; empty when there is none.
    std::string LastError() const;
    // True when the last pass failed because the conversion core failed.
    bool CoreFailed() const;
    // After the final encode: a failed making removes the output file it reserved (and the
    // Flash page); a finished one leaves them to the user.
    void DiscardOutput();
    void KeepOutput();

    CEncoderBase* encoder = nullptr;
    int32_t encoderKind = 0;

private:
    platform::ProcessStop runStop_;
};

}  // namespace velora
