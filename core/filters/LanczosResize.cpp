// LanczosResize (and its kin with other tap counts): resamples every frame to a new size.
#include <cmath>

#include "core/avs/FrameCache.h"
#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"
#include "core/filters/ImageSource.h"
#include "core/filters/LanczosResampler.h"

namespace vcore {

namespace {

// Argument positions, in the order of the signature registered below.
enum Arg { kClip, kWidth, kHeight, kLeft, kTop, kSrcWidth, kSrcHeight, kTaps };

class LanczosResizeClip : public FilterClip {
public:
    // Takes every property of the child and changes only the frame size.
    LanczosResizeClip(ClipRef child, int width, int height, SourceWindow window, int taps, bool whole)
        : child_(std::move(child)), window_(window), taps_(taps) {
        vi_ = child_->info();
        vi_.width = width;
        vi_.height = height;
        // A picture source fitted as a whole can prepare the fitted frame itself, ahead of time
        // and from a cheaper reduced decode.
        if (whole) {
            // source_ stays null when no ImageSource is found, and getFrame then resamples each
            // frame itself.
            source_ = FindClipBehindCache<ImageSource>(child_);
            if (source_) source_->announceFit(width, height, taps);
        }
    }

    FrameRef getFrame(int n) override {
        // This path ignores window_. It is taken only when the window covers the whole source
        // frame.
        if (source_) return source_->getFittedFrame(n, vi_.width, vi_.height, taps_);
        FrameRef in = child_->getFrame(n);
        return LanczosResample(*in, window_, vi_.width, vi_.height, taps_);
    }
    void getAudio(void* buffer, int64_t start, int64_t count) override { child_->getAudio(buffer, start, count); }

private:
    ClipRef child_;
    SourceWindow window_;
    int taps_;
    ImageSource* source_ = nullptr;
};

// defaultTaps is 3 for LanczosResize and 4 for Lanczos4Resize; an explicit taps argument overrides
// it.
Value CreateResize(const Arguments& args, int defaultTaps) {
    ClipRef child = args.asClip(kClip);
    const VideoInfo& vi = child->info();
    int width = args.asInt(kWidth, 0), height = args.asInt(kHeight, 0);
    int taps = args.asInt(kTaps, defaultTaps);
    if (!vi.hasVideo()) FilterError("LanczosResize", "the clip has no video");
    if (width <= 0 || height <= 0) FilterError("LanczosResize", "the target width and height must be positive");
    CheckFrameSize(width, height, "LanczosResize");
    if (taps < 1 || taps > 100) FilterError("LanczosResize", "taps must be between 1 and 100");
    if (vi.pixelType == PixelType::YUY2) FilterError("LanczosResize", "YUY2 is not supported, convert to YV16 first");
    // YV12 halves chroma both ways, so it needs an even width and height. YV16 halves only
    // horizontally, so it needs an even width.
    if ((vi.pixelType == PixelType::YV12 && (width % 2 || height % 2)) || (vi.pixelType == PixelType::YV16 && width % 2))
        FilterError("LanczosResize", "the target size does not fit the chroma subsampling of " + std::string(PixelTypeName(vi.pixelType)));
    SourceWindow window;
    window.left = args.asFloat(kLeft, 0);
    window.top = args.asFloat(kTop, 0);
    // A width or height of zero or less counts from the right or bottom edge.
    double w = args.asFloat(kSrcWidth, 0), h = args.asFloat(kSrcHeight, 0);
    // Example: a 1920-wide clip with src_left 10 and src_width -20 gives a window 1890 wide. A
    // src_width of 0 reaches the right edge.
    window.width = w > 0 ? w : vi.width - window.left + w;
    window.height = h > 0 ? h : vi.height - window.top + h;
    if (window.width <= 0 || window.height <= 0) FilterError("LanczosResize", "the source window is empty");
    // Exact comparison: any fractional offset or size means resampling the window frame by frame.
    bool whole = window.left == 0 && window.top == 0 && window.width == vi.width && window.height == vi.height;
    return ClipRef(std::make_shared<LanczosResizeClip>(child, width, height, window, taps, whole));
}

}  // namespace

void RegisterLanczosResize(FunctionRegistrar& r) {
    const char* signature = "cii[src_left]f[src_top]f[src_width]f[src_height]f[taps]i";
    // Both names share the signature and differ only in the default tap count.
    r.addFunction("LanczosResize", signature, [](const Arguments& a, ScriptEnvironment&) { return CreateResize(a, 3); });
    r.addFunction("Lanczos4Resize", signature, [](const Arguments& a, ScriptEnvironment&) { return CreateResize(a, 4); });
}

}  // namespace vcore
