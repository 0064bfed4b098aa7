// Crop: a rectangle of each frame. A width or height of zero or less counts from the right or
// bottom edge (Crop(8, 0, -8, 0) takes eight columns off each side). Subsampled formats crop by
// whole chroma samples, as a rectangle there cannot start or end inside one.
#include <cstring>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

enum Arg { kClip, kLeft, kTop, kWidth, kHeight, kAlign };

// Horizontal and vertical steps of whole chroma samples.
struct ChromaStep {
    int x, y;
};

ChromaStep StepOf(PixelType type) {
    switch (type) {
    case PixelType::YV12: return {2, 2};
    case PixelType::YV16:
    case PixelType::YUY2: return {2, 1};
    default: return {1, 1};
    }
}

class CropClip : public FilterClip {
public:
    CropClip(ClipRef child, int left, int top, int width, int height) : child_(std::move(child)), left_(left), top_(top) {
        vi_ = child_->info();
        vi_.width = width;
        vi_.height = height;
    }

    FrameRef getFrame(int n) override {
        FrameRef source = child_->getFrame(n);
        auto out = std::make_shared<Frame>(vi_.width, vi_.height, vi_.pixelType);
        for (int p = 0; p < out->planeCount(); ++p) {
            // Plane p's share of the offsets: its row bytes and rows relative to the picture's.
            const int left = int(int64_t(left_) * source->rowSize(p) / source->width());
            const int top = int(int64_t(top_) * source->planeHeight(p) / source->height());
            for (int y = 0; y < out->planeHeight(p); ++y)
                std::memcpy(out->data(p) + size_t(y) * out->pitch(p),
                            source->data(p) + size_t(y + top) * source->pitch(p) + left, out->rowSize(p));
        }
        return out;
    }
    void getAudio(void* buffer, int64_t start, int64_t count) override { child_->getAudio(buffer, start, count); }

private:
    ClipRef child_;
    int left_, top_;
};

Value CreateCrop(const Arguments& args, ScriptEnvironment&) {
    ClipRef child = args.asClip(kClip);
    const VideoInfo& vi = child->info();
    if (!vi.hasVideo()) FilterError("Crop", "the clip has no video");
    const int left = args.asInt(kLeft, 0), top = args.asInt(kTop, 0);
    int width = args.asInt(kWidth, 0), height = args.asInt(kHeight, 0);
    if (width <= 0) width = vi.width - left + width;
    if (height <= 0) height = vi.height - top + height;
    if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > vi.width || top + height > vi.height)
        FilterError("Crop", "the rectangle must lie inside the frame and hold at least one pixel");
    const ChromaStep step = StepOf(vi.pixelType);
    if (left % step.x || width % step.x)
        FilterError("Crop", std::string(PixelTypeName(vi.pixelType)) + " can only be cropped by multiples of " +
                                std::to_string(step.x) + " across");
    if (top % step.y || height % step.y)
        FilterError("Crop", std::string(PixelTypeName(vi.pixelType)) + " can only be cropped by multiples of " +
                                std::to_string(step.y) + " down");
    return ClipRef(std::make_shared<CropClip>(child, left, top, width, height));
}

}  // namespace

// `align` asks for aligned rows in the script language; our frames always start rows aligned.
void RegisterCrop(FunctionRegistrar& r) { r.addFunction("Crop", "ciiii[align]b", CreateCrop); }

}  // namespace vcore
