/*
 * Creates the conversion-core encoder, gives it this control's stop and keeps it alive in a
 * process-wide list. It then runs the making and preview steps as short chains that stop at the
 * first failing step. The status queries and the output hand-over reach the encoder only when it
 * is a CFFmpegEncoder; for any other encoder they answer empty, false or nothing.
 */
#include "COMMON/CEncoderCntl.h"

#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "COMMON/CFFmpegEncode.h"

namespace velora {

namespace {

constexpr int32_t kConversionCoreEncoder = 0;

// Encoders live until the process ends; keeping them here lets the end of the process release
// them in order.
void KeepForTheProcess(CEncoderBase* encoder) {
    // The mutex lets encoders be created from several threads. The vector owns each encoder, so it
    // is deleted only when static storage is torn down at process end.
    static std::mutex lock;
    static std::vector<std::unique_ptr<CEncoderBase>> encoders;
    std::lock_guard guard(lock);
    encoders.emplace_back(encoder);
}

}  // namespace

int CEncoderCntl::CreateEncoder(const EncoderInit* init, platform::ProcessRunner& processes) {
    if (!init) return 0;
    // The kind is recorded even when it is refused, and a refused kind leaves any earlier encoder
    // pointer as it was.
    encoderKind = init->encoderKind;
    if (encoderKind != kConversionCoreEncoder) return 0;
    auto* ffmpeg = new (std::nothrow) CFFmpegEncoder(processes);
    // Assigned before the check, so a failed allocation leaves encoder null.
    encoder = ffmpeg;
    if (!encoder) return 0;
    // The encoder shares this control's stop, so a stop requested on the control also ends the
    // encoder's runs.
    ffmpeg->runStop = &runStop_;
    KeepForTheProcess(encoder);
    return encoder->Initialize(init);
}

int CEncoderCntl::PrepareFrames(MakeJob* job) {
    if (!encoder) return 0;
    if (!encoder->WriteImageScript(job)) return 0;
    // A failed image script skips the frame pass; any nonzero result from the pass is reported as
    // 1.
    return encoder->RunFramePass(job) ? 1 : 0;
}

int CEncoderCntl::MakeVideo(MakeJob* job) {
    if (!encoder) return 0;
    if (!encoder->WriteSlideshowScript(job)) return 0;
    return encoder->RunFinalEncode(job) ? 1 : 0;
}

int CEncoderCntl::PreparePreview(MakeJob* job) {
    if (!encoder) return 0;
    return encoder->WritePreviewScript(job) ? 1 : 0;
}

int CEncoderCntl::StopConversion() {
    // Requested here as well, so that a stop stands even before an encoder exists.
    runStop_.Request();
    if (encoder) encoder->StopConversion();
    return 1;
}

// Null for encoders of other types, such as a test's own encoder.
CFFmpegEncoder* CEncoderCntl::ffmpegEncoder() const { return dynamic_cast<CFFmpegEncoder*>(encoder); }

std::string CEncoderCntl::LastError() const {
    const CFFmpegEncoder* ffmpeg = ffmpegEncoder();
    return ffmpeg ? ffmpeg->lastError() : std::string();
}

bool CEncoderCntl::CoreFailed() const {
    const CFFmpegEncoder* ffmpeg = ffmpegEncoder();
    return ffmpeg && ffmpeg->coreFailed();
}

void CEncoderCntl::DiscardOutput() {
    if (CFFmpegEncoder* ffmpeg = ffmpegEncoder()) ffmpeg->DiscardOutput();
}

void CEncoderCntl::KeepOutput() {
    if (CFFmpegEncoder* ffmpeg = ffmpegEncoder()) ffmpeg->KeepOutput();
}

}  // namespace velora
