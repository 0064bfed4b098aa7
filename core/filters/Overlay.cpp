// Overlay: lays one clip over another at an offset, blended by opacity and an optional mask.
// RGB bases are blended in RGB and planar YUV bases in YUV, each at its own resolution, so the
// parts of the base that the overlay does not touch stay exactly as they were.
#include <algorithm>
#include <cmath>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"
#include "core/filters/FormatConversion.h"

namespace vcore {

namespace {

enum Arg { kBase, kOverlay, kX, kY, kMask, kOpacity, kMode, kGreymask, kOutput, kIgnoreConditional, kPcRange };

// The mask value of every overlay pixel: the blue channel of an RGB mask, the luma of a YUV one.
std::vector<uint8_t> MaskValues(const Frame* mask, int width, int height) {
    std::vector<uint8_t> values(size_t(width) * height, 255);
    if (!mask) return values;
    int step = 1;
    switch (mask->pixelType()) {
    case PixelType::RGB32: step = 4; break;
    case PixelType::RGB24: step = 3; break;
    case PixelType::YUY2: step = 2; break;
    default: break;
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = mask->data(0) + size_t(y) * mask->pitch(0);
        uint8_t* target = values.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x) target[x] = row[step * x];
    }
    return values;
}

// m runs from 0 to 256, and 256 gives the overlay value exactly. Example: base 100, over 200, m
// 128 gives (12800 + 25600 + 128) >> 8 = 150.
inline uint8_t Blend(int base, int over, int m) { return uint8_t((base * (256 - m) + over * m + 128) >> 8); }

class OverlayClip : public FilterClip {
public:
    OverlayClip(ClipRef base, ClipRef overlay, ClipRef mask, int x, int y, float opacity, PixelType output)
        : base_(std::move(base)), overlay_(std::move(overlay)), mask_(std::move(mask)), x_(x), y_(y), output_(output) {
        vi_ = base_->info();
        vi_.pixelType = output;
        // Opacity 0.5 becomes int(128.5) = 128; opacity 1 becomes 256.
        opacity_ = int(256 * opacity + 0.5f);
    }

    FrameRef getFrame(int n) override {
        FrameRef baseFrame = base_->getFrame(n);
        int overlayFrames = overlay_->info().numFrames;
        if (overlayFrames <= 0) return finish(baseFrame);
        FrameRef over = overlay_->getFrame(std::min(n, overlayFrames - 1));
        FrameRef mask;
        if (mask_ && mask_->info().numFrames > 0) mask = mask_->getFrame(std::min(n, mask_->info().numFrames - 1));
        const int w = over->width(), h = over->height();
        std::vector<uint8_t> m = MaskValues(mask.get(), w, h);
        // Opacity scales the mask: m' = m * op / 256, and without a mask m' = op.
        for (auto& v : m) v = uint8_t(mask ? (v * opacity_) >> 8 : std::min(opacity_, 255));
        // A full, unmasked overlay blends with weight 256, so the overlay pixels are copied
        // exactly.
        const bool full = !mask && opacity_ >= 256;

        auto out = CopyFrame(*baseFrame);
        // The base's own type decides the colour space of the blend. Conversion to output_ comes
        // only afterwards.
        if (base_->info().isRGB()) blendRgb(*out, *over, m, full);
        else blendPlanar(*out, *over, m, full);
        return finish(out);
    }
    void getAudio(void* buffer, int64_t start, int64_t count) override { base_->getAudio(buffer, start, count); }

private:
    FrameRef finish(FrameRef frame) const {
        if (frame->pixelType() == output_) return frame;
        return ConvertFrame(*frame, output_);
    }

    void blendRgb(Frame& out, const Frame& overIn, const std::vector<uint8_t>& m, bool full) const {
        std::shared_ptr<Frame> converted;
        const Frame* over = &overIn;
        // An overlay that is not RGB is converted to RGB32 before blending on an RGB base.
        if (over->pixelType() != PixelType::RGB32 && over->pixelType() != PixelType::RGB24) {
            converted = ConvertFrame(overIn, PixelType::RGB32);
            over = converted.get();
        }
        int ob = over->pixelType() == PixelType::RGB32 ? 4 : 3, bb = out.pixelType() == PixelType::RGB32 ? 4 : 3;
        int x0 = std::max(0, -x_), y0 = std::max(0, -y_);
        // Same clipping as the offset arithmetic above: only pixels inside both frames are
        // blended.
        int x1 = std::min(over->width(), out.width() - x_), y1 = std::min(over->height(), out.height() - y_);
        for (int oy = y0; oy < y1; ++oy) {
            const uint8_t* src = over->data(0) + size_t(oy) * over->pitch(0);
            uint8_t* dst = out.data(0) + size_t(oy + y_) * out.pitch(0);
            // The mask is stored at overlay size, so its rows are overlay-width long.
            const uint8_t* mrow = m.data() + size_t(oy) * over->width();
            // Pictures on a background are RGB32 on RGB32: that case gets a loop of its own.
            if (ob == 4 && bb == 4) BlendRow<4, 4>(dst, src, mrow, x0, x1, full);
            else if (ob == 3 && bb == 3) BlendRow<3, 3>(dst, src, mrow, x0, x1, full);
            else if (ob == 4) BlendRow<4, 3>(dst, src, mrow, x0, x1, full);
            else BlendRow<3, 4>(dst, src, mrow, x0, x1, full);
        }
    }

    // One row of RGB samples, `Over` and `Base` bytes per pixel; alpha bytes are left alone.
    template <int Over, int Base>
    void BlendRow(uint8_t* dst, const uint8_t* src, const uint8_t* mrow, int x0, int x1, bool full) const {
        for (int ox = x0; ox < x1; ++ox) {
            uint8_t* d = dst + size_t(ox + x_) * Base;
            const uint8_t* s = src + size_t(ox) * Over;
            const int mv = full ? 256 : mrow[ox];
            // Only the three colour bytes are blended.
            for (int c = 0; c < 3; ++c) d[c] = Blend(d[c], s[c], mv);
        }
    }

    void blendPlanar(Frame& out, const Frame& overIn, const std::vector<uint8_t>& m, bool full) const {
        if (out.pixelType() == PixelType::YUY2) throw Error("Overlay: YUY2 is not supported, convert to YV16 first");
        // YV24 gives the overlay full-resolution planes, so ox and oy index every plane directly.
        std::shared_ptr<Frame> over = ConvertFrame(overIn, PixelType::YV24);
        const int ow = over->width(), oh = over->height();
        for (int p = 0; p < out.planeCount(); ++p) {
            // Each sample of a subsampled plane covers sx x sy pixels: blend it with the average
            // overlay value and mask over those of them that the overlay covers.
            int sx = out.width() / std::max(1, out.rowSize(p)) > 1 ? 2 : 1;
            int sy = out.height() / std::max(1, out.planeHeight(p)) > 1 ? 2 : 1;
            for (int py = 0; py < out.planeHeight(p); ++py) {
                uint8_t* dst = out.data(p) + size_t(py) * out.pitch(p);
                for (int px = 0; px < out.rowSize(p); ++px) {
                    int sumOver = 0, sumMask = 0, count = 0;
                    for (int dy = 0; dy < sy; ++dy)
                        for (int dx = 0; dx < sx; ++dx) {
                            int ox = px * sx + dx - x_, oy = py * sy + dy - y_;
                            ++count;
                            if (ox < 0 || oy < 0 || ox >= ow || oy >= oh) continue;
                            int mv = full ? 256 : m[size_t(oy) * ow + ox];
                            sumOver += over->data(p)[size_t(oy) * over->pitch(p) + ox] * mv;
                            sumMask += mv;
                        }
                    // A sample with no covered, unmasked pixels keeps its base value exactly.
                    if (sumMask == 0) continue;
                    // count includes the uncovered pixels, so a sample half covered by the overlay
                    // gets half the mask weight. Example: a 2x2 block with two covered pixels at
                    // weight 256 and values 100 and 200 gives mv 128 and ov 150.
                    int mv = (sumMask + count / 2) / count;
                    int ov = (sumOver + sumMask / 2) / sumMask;
                    dst[px] = Blend(dst[px], ov, mv);
                }
            }
        }
    }

    ClipRef base_, overlay_, mask_;
    int x_, y_;
    int opacity_;
    PixelType output_;
};

Value CreateOverlay(const Arguments& args, ScriptEnvironment&) {
    ClipRef base = args.asClip(kBase), overlay = args.asClip(kOverlay), mask = args.asClip(kMask);
    if (!base->info().hasVideo() || !overlay->info().hasVideo()) FilterError("Overlay", "both clips need video");
    // The mask clip is optional; when it is given, it must match the overlay's size.
    if (mask && (mask->info().width != overlay->info().width || mask->info().height != overlay->info().height))
        FilterError("Overlay", "Mask and overlay must have the same image size! (Width is not the same)");
    std::string mode = ToLower(args.asString(kMode, "blend"));
    if (mode != "blend") FilterError("Overlay", "mode \"" + args.asString(kMode, "") + "\" is not supported (only \"blend\")");
    // The output type defaults to the base's type, so finish then returns frames without
    // converting them.
    PixelType output = base->info().pixelType;
    if (args.defined(kOutput)) {
        output = PixelTypeFromName(args.asString(kOutput, ""));
        if (output == PixelType::None) FilterError("Overlay", "unknown output format \"" + args.asString(kOutput, "") + "\"");
    }
    if (base->info().pixelType == PixelType::YUY2) FilterError("Overlay", "YUY2 is not supported, convert to YV16 first");
    // Opacity is clamped to 0..1 before conversion to the 0..256 scale.
    float opacity = std::clamp(args.asFloat(kOpacity, 1.0f), 0.0f, 1.0f);
    return ClipRef(std::make_shared<OverlayClip>(base, overlay, mask, args.asInt(kX, 0), args.asInt(kY, 0), opacity, output));
}

}  // namespace

void RegisterOverlay(FunctionRegistrar& r) {
    r.addFunction("Overlay", "cc[x]i[y]i[mask]c[opacity]f[mode]s[greymask]b[output]s[ignore_conditional]b[pc_range]b", CreateOverlay);
}

}  // namespace vcore
