// ShowAlpha: the alpha channel of an RGB32 clip as a grey picture (the mask of Overlay).
#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

class ShowAlphaClip : public FilterClip {
public:
    // Only the pixel type changes; the size, frame count and audio are the child's.
    ShowAlphaClip(ClipRef child, PixelType output) : child_(std::move(child)) {
        vi_ = child_->info();
        vi_.pixelType = output;
    }
    FrameRef getFrame(int n) override {
        FrameRef in = child_->getFrame(n);
        // Only plane 0 is written; any other planes keep what NewBlackFrame gives them.
        auto out = NewBlackFrame(vi_.width, vi_.height, vi_.pixelType);
        for (int y = 0; y < vi_.height; ++y) {
            // The input is always RGB32 (checked in CreateShowAlpha), and alpha is the fourth byte
            // of each pixel.
            const uint8_t* s = in->data(0) + size_t(y) * in->pitch(0);
            uint8_t* d = out->data(0) + size_t(y) * out->pitch(0);
            for (int x = 0; x < vi_.width; ++x) {
                uint8_t a = s[4 * x + 3];
                switch (vi_.pixelType) {
                case PixelType::RGB32: d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = d[4 * x + 3] = a; break;
                case PixelType::RGB24: d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = a; break;
                default: d[x] = a; break;  // the luma of Y8 / YV12, chroma stays neutral
                }
            }
        }
        return out;
    }
    // Audio passes through untouched.
    void getAudio(void* buffer, int64_t start, int64_t count) override { child_->getAudio(buffer, start, count); }

private:
    ClipRef child_;
};

Value CreateShowAlpha(const Arguments& args, ScriptEnvironment&) {
    ClipRef child = args.asClip(0);
    if (child->info().pixelType != PixelType::RGB32) FilterError("ShowAlpha", "RGB32 data only");
    // The default "rgb" maps to RGB32.
    std::string name = ToLower(args.asString(1, "rgb"));
    PixelType output = name == "rgb" ? PixelType::RGB32 : PixelTypeFromName(name);
    // Leaves RGB32, RGB24, YV12 and Y8 as the accepted types.
    if (output == PixelType::None || output == PixelType::YUY2 || output == PixelType::YV16 || output == PixelType::YV24)
        FilterError("ShowAlpha", "pixel_type must be \"RGB\", \"RGB32\", \"RGB24\", \"YV12\" or \"Y8\"");
    // YV12 stores chroma at half size in both directions, so both dimensions must be even.
    if (output == PixelType::YV12 && (child->info().width % 2 || child->info().height % 2))
        FilterError("ShowAlpha", "YV12 needs an even width and height");
    return ClipRef(std::make_shared<ShowAlphaClip>(child, output));
}

}  // namespace

void RegisterShowAlpha(FunctionRegistrar& r) { r.addFunction("ShowAlpha", "c[pixel_type]s", CreateShowAlpha); }

}  // namespace vcore
