/*
 * Turns one picture file, or a numbered series of files, into a clip. A numbered source reads,
 * checks and returns one file per frame. A single picture lives in a Still shared with a
 * decode-ahead job, which decodes it once ahead of time: whole, or already fitted when exactly one
 * fit was announced. getFrame and getFittedFrame take that prepared result at most once, and they
 * decode on the calling thread when it is missing or of the wrong size. A fit announced after the
 * job has run costs only a fit on the caller.
 */
#include "core/filters/ImageSource.h"

#include <algorithm>
#include <filesystem>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/Ebmp.h"
#include "core/filters/Filters.h"
#include "core/filters/LanczosResampler.h"

namespace vcore {

namespace {

bool HasEbmpExtension(const std::string& file) {
    std::string ext = std::filesystem::path(file).extension().string();
    return ToLower(ext) == ".ebmp";
}

// A picture already at the target size is returned as it is; otherwise the whole picture is the
// source window of the resample.
std::shared_ptr<Frame> FitWhole(std::shared_ptr<Frame> picture, int width, int height, int taps) {
    if (picture->width() == width && picture->height() == height) return picture;
    SourceWindow whole{0, 0, double(picture->width()), double(picture->height())};
    return LanczosResample(*picture, whole, width, height, taps);
}

}  // namespace

struct ImageSource::Still {
    std::string path;
    PixelType type = PixelType::None;
    bool ebmp = false;
    PictureFacts facts;
    std::mutex mutex;
    std::shared_ptr<Frame> probed;  // decoded while probing (formats without a cheap header)
    std::atomic<int> fitWidth{0}, fitHeight{0}, fitTaps{0};
    std::atomic<bool> fitConflict{false};

    std::shared_ptr<Frame> full() {
        {
            std::lock_guard lock(mutex);
            // The probe's frame is handed out once, moved out under the lock; a later call decodes
            // the file again.
            if (probed) return std::move(probed);
        }
        if (ebmp) return ReadEbmp(path);
        return DecodePicture(path, type, 0, facts.orientation);
    }

    std::shared_ptr<Frame> fitted(int width, int height, int taps) {
        // An ebmp, or a picture the decoder cannot reduce, is decoded full and then fitted.
        // Otherwise the decode uses the reduction ReductionFor picks for the target, and the fit
        // covers only what remains.
        if (ebmp || !facts.reducible) return FitWhole(full(), width, height, taps);
        int reduction = ReductionFor(facts, width, height);
        return FitWhole(DecodePicture(path, type, reduction, facts.orientation), width, height, taps);
    }

    bool announced(int width, int height, int taps) const {
        // True only when exactly one fit was announced and it equals this width, height and taps.
        return !fitConflict && fitWidth == width && fitHeight == height && fitTaps == taps;
    }

    // What the decode-ahead prepares: the fitted picture when one fit was announced.
    FrameRef prepare() {
        // A fitWidth above 0 means some fit was announced; after a conflict the full picture is
        // prepared instead.
        if (fitWidth > 0 && !fitConflict) return fitted(fitWidth, fitHeight, fitTaps);
        return full();
    }
};

ImageSource::ImageSource(const std::string& file, int start, int end, double fps, PixelType rgbType,
                         const std::shared_ptr<DecodeAhead>& decodeAhead)
    : file_(std::filesystem::absolute(file).string()), start_(start) {
    // A '%' in the name marks a numbered sequence.
    sequence_ = file.find('%') != std::string::npos;
    ebmp_ = HasEbmpExtension(file);
    FpsFromFloat(fps, vi_.fpsNum, vi_.fpsDen);
    // An end before the start gives zero frames rather than a negative count.
    vi_.numFrames = std::max(0, end - start + 1);

    // For a sequence only the start file is checked now; the others are checked when their frames
    // are read.
    std::string first = sequence_ ? FormatNumberedName("ImageSource", file_, start) : file_;
    if (!std::filesystem::exists(first)) FilterError("ImageSource", "cannot open \"" + first + "\": no such file");
    // A folder, a pipe or a device is no picture; opening a pipe would wait for a writer forever.
    if (!std::filesystem::is_regular_file(first))
        FilterError("ImageSource", "cannot read \"" + first + "\": it is not a file");
    // An ebmp header supplies size and type; other pictures take the requested RGB type.
    if (ebmp_) {
        EbmpFacts facts = ReadEbmpFacts(first);
        vi_.width = facts.width;
        vi_.height = facts.height;
        vi_.pixelType = facts.pixelType;
    } else {
        vi_.pixelType = rgbType;
    }
    if (sequence_) {
        if (!ebmp_) {
            // A sequence probes without keeping a decoded frame (nullptr). It returns with no
            // Still and no ticket, so announceFit ignores it and every fit happens on the caller.
            PictureFacts facts = ProbePicture(first, rgbType, nullptr);
            vi_.width = facts.width;
            vi_.height = facts.height;
        }
        return;
    }
    still_ = std::make_shared<Still>();
    still_->path = file_;
    still_->type = vi_.pixelType;
    still_->ebmp = ebmp_;
    if (!ebmp_) {
        // Probing may decode the picture already and leave the frame in probed, for formats
        // without a cheap header.
        still_->facts = ProbePicture(file_, rgbType, &still_->probed);
        vi_.width = still_->facts.width;
        vi_.height = still_->facts.height;
    }
    // The job holds the Still by shared pointer, while the source holds the decode-ahead only
    // weakly. With zero frames, or no decode-ahead, no job is queued.
    if (vi_.numFrames > 0 && decodeAhead) ticket_ = decodeAhead->add([still = still_] { return still->prepare(); });
    decodeAhead_ = decodeAhead;
}

void ImageSource::announceFit(int width, int height, int taps) {
    if (!still_) return;
    // The first announcement is recorded in three separate atomics, not as one unit.
    if (still_->fitWidth == 0) {
        still_->fitWidth = width;
        still_->fitHeight = height;
        still_->fitTaps = taps;
    } else if (!still_->announced(width, height, taps)) {
        still_->fitConflict = true;  // two different fits: prepare the full picture instead
    }
}

FrameRef ImageSource::takePrepared() {
    // The exchange lets only the first caller take the ticket, even across threads; later calls
    // get null.
    if (ticket_ < 0 || ticketUsed_.exchange(true)) return nullptr;
    auto ahead = decodeAhead_.lock();
    return ahead ? ahead->take(ticket_) : nullptr;
}

std::shared_ptr<Frame> ImageSource::readSequenceFrame(int n) {
    std::string path = FormatNumberedName("ImageSource", file_, start_ + n);
    // Only the first file must exist; a gap in a numbered sequence shows black.
    if (n > 0 && !std::filesystem::exists(path)) return NewBlackFrame(vi_.width, vi_.height, vi_.pixelType);
    std::shared_ptr<Frame> frame;
    if (ebmp_) {
        frame = ReadEbmp(path);
    } else {
        PictureFacts facts = ProbePicture(path, vi_.pixelType, &frame);
        if (!frame) frame = DecodePicture(path, vi_.pixelType, 0, facts.orientation);
    }
    // Every file of a sequence must match the first in width, height and pixel type.
    if (frame->width() != vi_.width || frame->height() != vi_.height || frame->pixelType() != vi_.pixelType)
        FilterError("ImageSource", "\"" + path + "\" differs in size or format from the first picture of the sequence");
    return frame;
}

FrameRef ImageSource::getFrame(int n) {
    if (sequence_) return readSequenceFrame(n);
    std::lock_guard lock(mutex_);
    if (kept_) return kept_;
    FrameRef frame = takePrepared();
    // The prepared frame may be a fitted one, smaller than the clip; then the full picture is
    // decoded instead.
    if (!frame || frame->width() != vi_.width || frame->height() != vi_.height) frame = still_->full();
    // The one picture stands for every frame: keep it rather than decode it per frame.
    if (vi_.numFrames > 1) kept_ = frame;
    return frame;
}

FrameRef ImageSource::getFittedFrame(int n, int width, int height, int taps) {
    // Sequences and repeated stills fit their ordinary frame, which leaves the full picture kept
    // for getFrame.
    if (sequence_ || vi_.numFrames > 1) return FitWhole(std::const_pointer_cast<Frame>(getFrame(n)), width, height, taps);
    std::lock_guard lock(mutex_);
    FrameRef prepared = takePrepared();
    // A prepared frame of exactly the announced fit is returned directly; a full-size one is
    // fitted here.
    if (prepared && still_->announced(width, height, taps)) return prepared;
    if (prepared && prepared->width() == vi_.width && prepared->height() == vi_.height)
        return FitWhole(std::const_pointer_cast<Frame>(prepared), width, height, taps);
    // With nothing prepared, or a prepared frame of another size, the picture is decoded reduced
    // from the file.
    return still_->fitted(width, height, taps);
}

namespace {

// Argument positions follow the order of the registered signature.
enum Arg { kFile, kStart, kEnd, kFps, kUseDevil, kInfo, kPixelType };

Value CreateImageSource(const Arguments& args, ScriptEnvironment& env) {
    std::string pixelType = ToLower(args.asString(kPixelType, "rgb24"));
    // Any type other than rgb24 or rgb32, case aside, is rejected before the file is opened.
    PixelType rgb = pixelType == "rgb32" ? PixelType::RGB32 : pixelType == "rgb24" ? PixelType::RGB24 : PixelType::None;
    if (rgb == PixelType::None) FilterError("ImageSource", "pixel_type must be \"rgb24\" or \"rgb32\"");
    return ClipRef(std::make_shared<ImageSource>(args.asString(kFile, "c:\\%06d.ebmp"), args.asInt(kStart, 0),
                                                 args.asInt(kEnd, 1000), args.asFloat(kFps, 24), rgb, env.decodeAhead()));
}

}  // namespace

void RegisterImageSource(FunctionRegistrar& r) {
    // ImageReader is the same filter under a second name.
    r.addFunction("ImageSource", "[file]s[start]i[end]i[fps]f[use_DevIL]b[info]b[pixel_type]s", CreateImageSource);
    r.addFunction("ImageReader", "[file]s[start]i[end]i[fps]f[use_DevIL]b[info]b[pixel_type]s", CreateImageSource);
}

}  // namespace vcore
