// BlankClip: a clip of one colour with silent audio, optionally shaped like a template clip.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

// The enumerators are argument indices and follow the order of the signature registered in
// RegisterBlankClip: the leading c* list is kTemplate and the named clip is kClip, last.
// Reordering either one shifts every lookup.
enum Arg { kTemplate, kLength, kWidth, kHeight, kPixelType, kFps, kFpsDen, kAudioRate, kStereo, kSixteenBit, kColor, kColorYuv, kClip };

// Rec.601 TV range, the default matrix of the conversions.
void RgbToYuv(int r, int g, int b, int& y, int& u, int& v) {
    // Adding 16.5 and 128.5 before the truncating int cast rounds to nearest. White 255,255,255
    // gives y = 16.5 + 219.0, which truncates to 235, and u = v = 128; black gives 16/128/128. The
    // clamps keep every result within a byte.
    y = std::clamp(int(16.5 + 0.256788 * r + 0.504129 * g + 0.097906 * b), 0, 255);
    u = std::clamp(int(128.5 - 0.148223 * r - 0.290993 * g + 0.439216 * b), 0, 255);
    v = std::clamp(int(128.5 + 0.439216 * r - 0.367788 * g - 0.071427 * b), 0, 255);
}

// The frame is painted when a picture is first asked for: most blank clips in a show only lend
// their silence to AudioDub, and a slideshow builds several of them per slide.
class BlankClipSource : public FilterClip {
public:
    BlankClipSource(const VideoInfo& vi, uint32_t color, bool colorIsYuv) : color_(color), colorIsYuv_(colorIsYuv) {
        vi_ = vi;
    }
    FrameRef getFrame(int) override {
        // A clip without video returns null and never paints.
        if (!vi_.hasVideo()) return nullptr;
        // call_once paints a single frame even when several threads ask at once, and every frame
        // number then gets that same shared frame.
        std::call_once(painted_, [this] { frame_ = Paint(); });
        return frame_;
    }
    // The audio is always silence in the clip's own sample format, whatever the start.
    void getAudio(void* buffer, int64_t, int64_t count) override { FillSilence(buffer, vi_, count); }

private:
    FrameRef Paint() const {
        auto frame = std::make_shared<Frame>(vi_.width, vi_.height, vi_.pixelType);
        const uint32_t color = color_;
        // The value is read as 0xAARRGGBB; the alpha byte only reaches RGB32 frames.
        int b = color & 0xff, g = (color >> 8) & 0xff, r = (color >> 16) & 0xff, a = (color >> 24) & 0xff;
        int y = 16, u = 128, v = 128;
        // With color_yuv the value is read as 0xYYUUVV and taken as it is, with no conversion.
        if (colorIsYuv_) {
            y = (color >> 16) & 0xff;
            u = (color >> 8) & 0xff;
            v = color & 0xff;
        } else {
            RgbToYuv(r, g, b, y, u, v);
        }
        for (int row = 0; row < frame->height(); ++row) {
            uint8_t* p = frame->data(0) + size_t(row) * frame->pitch(0);
            for (int x = 0; x < frame->width(); ++x) {
                switch (vi_.pixelType) {
                case PixelType::RGB32: p[4 * x] = uint8_t(b); p[4 * x + 1] = uint8_t(g); p[4 * x + 2] = uint8_t(r); p[4 * x + 3] = uint8_t(a); break;
                case PixelType::RGB24: p[3 * x] = uint8_t(b); p[3 * x + 1] = uint8_t(g); p[3 * x + 2] = uint8_t(r); break;
                // YUY2 stores Y U Y V per pixel pair: even pixels carry u after their luma and odd
                // ones carry v.
                case PixelType::YUY2: p[2 * x] = uint8_t(y); p[2 * x + 1] = uint8_t(x % 2 ? v : u); break;
                // Every other format gets luma in plane 0 here; any further planes are filled
                // whole below.
                default: p[x] = uint8_t(y); break;
                }
            }
        }
        // Plane 1 is filled with u and plane 2 with v, rowSize bytes per row so row padding is
        // left untouched. The loop starts at plane 1, so single-plane formats skip it.
        for (int plane = 1; plane < frame->planeCount(); ++plane)
            for (int row = 0; row < frame->planeHeight(plane); ++row)
                std::memset(frame->data(plane) + size_t(row) * frame->pitch(plane), plane == 1 ? u : v, frame->rowSize(plane));
        return frame;
    }

    uint32_t color_;
    bool colorIsYuv_;
    std::once_flag painted_;
    FrameRef frame_;
};

Value CreateBlankClip(const Arguments& args, ScriptEnvironment&) {
    ClipRef templ = args.asClip(kClip);
    // The named clip argument wins over the leading clip list, and only the first clip of that
    // list is used as the template.
    if (!templ && !args.list(kTemplate).empty()) templ = std::get<ClipRef>(args.list(kTemplate).front());

    VideoInfo vi;
    if (templ) {
        // A template supplies every property, audio included, and the arguments below override
        // them one by one.
        vi = templ->info();
    } else {
        vi.width = 640;
        vi.height = 480;
        vi.pixelType = PixelType::RGB32;
        vi.fpsNum = 24;
        vi.fpsDen = 1;
        vi.numFrames = 240;
        vi.audioRate = 44100;
        vi.channels = 1;
        vi.sampleType = SampleType::Int16;
    }
    // Each argument falls back to the current value, so an absent length keeps the template's
    // length or the default of 240.
    vi.numFrames = args.asInt(kLength, vi.numFrames);
    vi.width = args.asInt(kWidth, vi.width);
    vi.height = args.asInt(kHeight, vi.height);
    if (args.defined(kPixelType)) {
        vi.pixelType = PixelTypeFromName(args.asString(kPixelType, ""));
        if (vi.pixelType == PixelType::None) FilterError("BlankClip", "pixel_type must be \"RGB32\", \"RGB24\", \"YUY2\", \"YV12\", \"YV16\", \"YV24\" or \"Y8\"");
    }
    if (args.defined(kFps)) {
        if (args.defined(kFpsDen)) {
            // With fps_denominator, fps is rounded to a whole numerator. fps=30000 with
            // fps_denominator=1001 keeps 30000/1001, while fps=29.97 with 1 becomes 30/1. Both
            // values are held at 1 or more before the reduction.
            vi.fpsNum = uint32_t(std::max(1, int(args.asFloat(kFps, 24) + 0.5f)));
            vi.fpsDen = uint32_t(std::max(1, args.asInt(kFpsDen, 1)));
            ReduceRatio(vi.fpsNum, vi.fpsDen);
        } else {
            FpsFromFloat(args.asFloat(kFps, 24), vi.fpsNum, vi.fpsDen);
        }
    }
    if (args.defined(kAudioRate)) {
        vi.audioRate = args.asInt(kAudioRate, 44100);
        // Asking for an audio rate on a template without audio also sets mono 16-bit, unless
        // stereo or sixteen_bit below say otherwise.
        if (vi.channels == 0) vi.channels = 1;
        if (vi.sampleType == SampleType::None) vi.sampleType = SampleType::Int16;
    }
    if (args.defined(kStereo)) vi.channels = args.asBool(kStereo, false) ? 2 : 1;
    if (args.defined(kSixteenBit)) vi.sampleType = args.asBool(kSixteenBit, true) ? SampleType::Int16 : SampleType::Float;
    // These checks come after all the overrides, so a template's own values are held to the same
    // rules.
    if (vi.numFrames < 0) FilterError("BlankClip", "length must not be negative");
    if (vi.width <= 0 || vi.height <= 0 || vi.pixelType == PixelType::None) FilterError("BlankClip", "the clip needs a positive width and height");
    CheckFrameSize(vi.width, vi.height, "BlankClip");
    // YV12 needs an even width and height, and YUY2 and YV16 need an even width, matching their
    // chroma steps.
    if ((vi.pixelType == PixelType::YV12 && (vi.width % 2 || vi.height % 2)) ||
        ((vi.pixelType == PixelType::YUY2 || vi.pixelType == PixelType::YV16) && vi.width % 2))
        FilterError("BlankClip", "the width and height do not fit the chroma subsampling of " + std::string(PixelTypeName(vi.pixelType)));
    // A rate of zero or less clears every audio property, so the clip has no audio at all.
    if (vi.audioRate <= 0) {
        vi.audioRate = 0;
        vi.channels = 0;
        vi.sampleType = SampleType::None;
        vi.numAudioSamples = 0;
    } else {
        // The sample count follows the length: 240 frames at 24/1 and 44100 Hz give 441000
        // samples.
        vi.numAudioSamples = AudioSamplesFromFrames(vi, vi.numFrames);
    }
    bool yuvColor = args.defined(kColorYuv);
    // color_yuv takes priority when it is given. Otherwise color is used with a default of 0,
    // which paints RGB black with alpha 0.
    uint32_t color = uint32_t(yuvColor ? args.asInt(kColorYuv, 0) : args.asInt(kColor, 0));
    return ClipRef(std::make_shared<BlankClipSource>(vi, color, yuvColor));
}

}  // namespace

void RegisterBlankClip(FunctionRegistrar& r) {
    r.addFunction("BlankClip",
                  "c*[length]i[width]i[height]i[pixel_type]s[fps]f[fps_denominator]i[audio_rate]i[stereo]b"
                  "[sixteen_bit]b[color]i[color_yuv]i[clip]c",
                  CreateBlankClip);
}

}  // namespace vcore
