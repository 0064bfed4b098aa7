// ConvertToRGB32, ConvertToRGB24, ConvertToRGB, ConvertToYV12, ConvertToYV16, ConvertToYV24,
// ConvertToY8, ConvertToYUY2: one table, one filter.
#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"
#include "core/filters/FormatConversion.h"

namespace vcore {

namespace {

// Converts each frame from the child on request, with the target format and matrix fixed at
// creation; audio passes through untouched.
class ConvertClip : public FilterClip {
public:
    ConvertClip(ClipRef child, PixelType target, ColorMatrix matrix) : child_(std::move(child)), matrix_(matrix) {
        vi_ = child_->info();
        vi_.pixelType = target;
    }
    FrameRef getFrame(int n) override { return ConvertFrame(*child_->getFrame(n), vi_.pixelType, matrix_); }
    void getAudio(void* buffer, int64_t start, int64_t count) override { child_->getAudio(buffer, start, count); }

private:
    ClipRef child_;
    ColorMatrix matrix_;
};

struct Conversion {
    const char* name;
    PixelType target;  // None: RGB32 for YUV input, RGB input unchanged (ConvertToRGB)
    // The target's chroma subsampling needs an even width or height; this is checked only when a
    // conversion actually happens.
    bool evenWidth;
    bool evenHeight;
};
const Conversion kConversions[] = {
    {"ConvertToRGB32", PixelType::RGB32, false, false}, {"ConvertToRGB24", PixelType::RGB24, false, false},
    {"ConvertToRGB", PixelType::None, false, false},    {"ConvertToYV12", PixelType::YV12, true, true},
    {"ConvertToYV16", PixelType::YV16, true, false},    {"ConvertToYV24", PixelType::YV24, false, false},
    {"ConvertToY8", PixelType::Y8, false, false},       {"ConvertToYUY2", PixelType::YUY2, true, false},
};

Value Convert(const Conversion& c, const Arguments& args) {
    ClipRef child = args.asClip(0);
    const VideoInfo& vi = child->info();
    if (!vi.hasVideo()) FilterError(c.name, "the clip has no video");
    PixelType target = c.target;
    // ConvertToRGB keeps RGB input in its own format and turns any YUV input into RGB32.
    if (target == PixelType::None) target = vi.isRGB() ? vi.pixelType : PixelType::RGB32;
    // When the format already matches, the child itself is returned, so the size checks below do
    // not apply.
    if (vi.pixelType == target) return child;
    if (c.evenWidth && vi.width % 2) FilterError(c.name, "Image width must be multiple of 2");
    if (c.evenHeight && vi.height % 2) FilterError(c.name, "Image height must be multiple of 2");
    ColorMatrix matrix = ColorMatrix::Rec601;
    // Argument 2 is matrix; interlaced, argument 1, is accepted but not read here.
    if (args.defined(2) && !ColorMatrixFromName(args.asString(2, ""), matrix))
        FilterError(c.name, "invalid \"matrix\" parameter (must be matrix=\"Rec601\", \"Rec709\", \"PC.601\" or \"PC.709\")");
    return ClipRef(std::make_shared<ConvertClip>(child, target, matrix));
}

}  // namespace

void RegisterConvertFormat(FunctionRegistrar& r) {
    for (const Conversion& c : kConversions)
        r.addFunction(c.name, "c[interlaced]b[matrix]s", [&c](const Arguments& a, ScriptEnvironment&) { return Convert(c, a); });
}

}  // namespace vcore
