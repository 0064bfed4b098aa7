// Layer: lays an RGB32 clip over another by its alpha channel ("add" mode), at an offset.
#include <algorithm>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

enum Arg { kBase, kOverlay, kOp, kLevel, kX, kY, kThreshold, kUseChroma };

class LayerClip : public FilterClip {
public:
    LayerClip(ClipRef base, ClipRef overlay, int level, int x, int y)
        : base_(std::move(base)), overlay_(std::move(overlay)), level_(level), x_(x), y_(y) {
        vi_ = base_->info();
    }
    // An overlay with no frames leaves the base frame as it is. When the base is longer, the
    // overlay's last frame is reused.
    FrameRef getFrame(int n) override {
        FrameRef baseFrame = base_->getFrame(n);
        int overlayFrames = overlay_->info().numFrames;
        if (overlayFrames <= 0) return baseFrame;
        FrameRef over = overlay_->getFrame(std::min(n, overlayFrames - 1));
        auto out = CopyFrame(*baseFrame);
        // Overlay pixel ox lands on base pixel ox + x_, and the range keeps both inside their
        // frames. Example: x_ = -5, overlay 100 wide, base 50 wide gives ox 5..54, which lands on
        // 0..49.
        int x0 = std::max(0, -x_), y0 = std::max(0, -y_);
        int x1 = std::min(over->width(), out->width() - x_), y1 = std::min(over->height(), out->height() - y_);
        for (int oy = y0; oy < y1; ++oy) {
            const uint8_t* s = over->data(0) + size_t(oy) * over->pitch(0);
            uint8_t* d = out->data(0) + size_t(oy + y_) * out->pitch(0);
            for (int ox = x0; ox < x1; ++ox) {
                const uint8_t* src = s + 4 * ox;
                uint8_t* dst = d + 4 * (ox + x_);
                // Alpha scaled by level, on a 0..256 scale. With level 257 and alpha 255, (65535 +
                // 1) >> 8 = 256 replaces the pixel; alpha 0 leaves it untouched.
                int a = (src[3] * level_ + 1) >> 8;
                // The shift floors, also for negative differences.
                for (int c = 0; c < 4; ++c) dst[c] = uint8_t(dst[c] + (((src[c] - dst[c]) * a) >> 8));
            }
        }
        return out;
    }
    void getAudio(void* buffer, int64_t start, int64_t count) override { base_->getAudio(buffer, start, count); }

private:
    ClipRef base_, overlay_;
    int level_, x_, y_;
};

Value CreateLayer(const Arguments& args, ScriptEnvironment&) {
    ClipRef base = args.asClip(kBase), overlay = args.asClip(kOverlay);
    if (base->info().pixelType != PixelType::RGB32 || overlay->info().pixelType != PixelType::RGB32)
        FilterError("Layer", "only RGB32 clips are supported");
    std::string op = ToLower(args.asString(kOp, "Add"));
    // The op name is compared case-insensitively.
    if (op != "add") FilterError("Layer", "op \"" + args.asString(kOp, "") + "\" is not supported (only \"Add\")");
    // The default of 257 lets an alpha of 255 reach the full weight of 256.
    int level = std::clamp(args.asInt(kLevel, 257), 0, 257);
    return ClipRef(std::make_shared<LayerClip>(base, overlay, level, args.asInt(kX, 0), args.asInt(kY, 0)));
}

}  // namespace

void RegisterLayer(FunctionRegistrar& r) {
    r.addFunction("Layer", "cc[op]s[level]i[x]i[y]i[threshold]i[use_chroma]b", CreateLayer);
}

}  // namespace vcore
