/*
 * Draws the `over` picture, scaled between two factors according to the transition's progress,
 * centred on a copy of the `under` frame. The constructor rejects negative scales and any pixel
 * type libswscale has no format for. compose turns progress into a scale, snaps the scaled size
 * down to whole chroma steps, and centres it at a step-aligned offset. It then pastes the picture
 * directly at full size, or first resizes it through ScaleFrame, which builds and frees a swscale
 * context on every call.
 */
#include "core/plugins/ZoomTransition.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libswscale/swscale.h>
}

#include "core/avs/LibavPixelFormat.h"
#include "core/plugins/FramePlanes.h"

namespace vcore::plugins {

namespace {
AVPixelFormat SwsFormatOf(PixelType type) {
    const AVPixelFormat format = LibavPixelFormat(type);
    if (format == AV_PIX_FMT_NONE) throw Error("ZoomCenter: unsupported colour format");
    return format;
}

// Floors, then rounds down to a multiple of step; with step 2, 15.7 gives 15 and then 14.
int SnapDown(double v, int step) { return int(std::floor(v)) / step * step; }
}  // namespace

std::shared_ptr<Frame> ScaleFrame(const Frame& source, int width, int height) {
    const AVPixelFormat format = SwsFormatOf(source.pixelType());
    std::unique_ptr<SwsContext, void (*)(SwsContext*)> sws(
        sws_getContext(source.width(), source.height(), format, width, height, format,
                       SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr),
        sws_freeContext);
    if (!sws) throw Error("ZoomCenter: cannot scale the picture");
    auto scaled = std::make_shared<Frame>(width, height, source.pixelType());
    // Entries past planeCount stay null and zero, as sws_scale expects for formats with fewer
    // planes.
    const uint8_t* sourcePlanes[4] = {};
    int sourcePitches[4] = {};
    uint8_t* targetPlanes[4] = {};
    int targetPitches[4] = {};
    for (int p = 0; p < source.planeCount(); ++p) {
        sourcePlanes[p] = source.data(p);
        sourcePitches[p] = source.pitch(p);
        targetPlanes[p] = scaled->data(p);
        targetPitches[p] = scaled->pitch(p);
    }
    sws_scale(sws.get(), sourcePlanes, sourcePitches, 0, source.height(), targetPlanes, targetPitches);
    return scaled;
}

ZoomTransition::ZoomTransition(ClipRef under, ClipRef over, int frames, double startScale, double endScale)
    : TransitionClip(std::move(under), std::move(over), frames, "ZoomCenter"), startScale_(startScale),
      endScale_(endScale) {
    if (startScale < 0 || endScale < 0) throw Error("ZoomCenter: scales must not be negative");
    // Called only for its throw, so an unsupported format fails when the clip is built rather than
    // on its first frame.
    SwsFormatOf(info().pixelType);
}

FrameRef ZoomTransition::compose(const Frame& under, const Frame& over, double progress) {
    const double scale = startScale_ + (endScale_ - startScale_) * progress;
    const PixelType type = under.pixelType();
    const int width = SnapDown(over.width() * scale, StepX(type));
    const int height = SnapDown(over.height() * scale, StepY(type));
    auto frame = CopyFrame(under);
    // A scale near 0 snaps to an empty size; the copy of under is returned unchanged.
    if (width <= 0 || height <= 0) return frame;
    // Halved, then snapped to the step; for under width 32 and width 16, x is 8.
    const int x = (under.width() - width) / 2 / StepX(type) * StepX(type);
    const int y = (under.height() - height) / 2 / StepY(type) * StepY(type);
    // At full size the picture is pasted as it is, without a bilinear pass.
    if (width == over.width() && height == over.height())
        PasteFrame(*frame, over, x, y);
    else
        PasteFrame(*frame, *ScaleFrame(over, width, height), x, y);
    return frame;
}

}  // namespace vcore::plugins
