// PanZoom(clip picture, int frames, float startZoom, float endZoom, float startX, float startY,
//         float endX, float endY, int width, int height)
//
// A slow zoom or pan over a still: `frames` frames of width x height, each showing a part of the
// picture's first frame. At zoom z the visible part is 1/z of the picture's width and height;
// its centre is (x, y) as shares of the picture's width and height, moved inside the picture
// where it would reach past an edge. Zoom and centre go from their start to their end values
// along an ease-in-out curve, so the motion starts and stops without a jolt.
//
// Every frame is resampled from the picture at sub-pixel positions with a tent filter as wide
// as the reduction (bilinear when enlarging), so consecutive frames move by the fraction of a
// pixel the curve asks for instead of jumping a whole pixel now and then.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/avs/ScriptEnvironment.h"
#include "core/filters/ClipSupport.h"
#include "core/filters/Filters.h"

namespace vcore {

namespace {

enum Arg { kClip, kFrames, kStartZoom, kEndZoom, kStartX, kStartY, kEndX, kEndY, kWidth, kHeight };

// Weights of one output sample over a run of source samples.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// The taps of `count` output samples that cover source samples [start, start + span) of a
// line `size` samples long; samples beyond the ends repeat the edge sample. That repetition is
// folded into the weights here, once per frame, so every tap lies inside the line and the
// per-sample loops index it without a bounds check.
std::vector<Taps> TapsFor(int count, double start, double span, int size) {
    std::vector<Taps> taps(static_cast<size_t>(count));
    const double step = span / count;
    const double radius = std::max(1.0, step);
    for (int i = 0; i < count; ++i) {
        const double centre = start + (i + 0.5) * step - 0.5;
        const int first = static_cast<int>(std::floor(centre - radius)) + 1;
        const int last = static_cast<int>(std::ceil(centre + radius)) - 1;
        Taps& t = taps[static_cast<size_t>(i)];
        t.first = first;
        double total = 0;
        for (int s = first; s <= last; ++s) {
            const double w = std::max(0.0, 1.0 - std::abs(s - centre) / radius);
            t.weights.push_back(static_cast<float>(w));
            total += w;
        }
        if (total <= 0) {
            t.first = std::clamp(static_cast<int>(std::lround(centre)), 0, size - 1);
            t.weights.assign(1, 1.0f);
            continue;
        }
        for (float& w : t.weights) w = static_cast<float>(w / total);
        const int lo = std::clamp(first, 0, size - 1), hi = std::clamp(last, 0, size - 1);
        if (lo == first && hi == last) continue;
        std::vector<float> inside(static_cast<size_t>(hi - lo + 1), 0.0f);
        for (int s = first; s <= last; ++s)
            inside[static_cast<size_t>(std::clamp(s, lo, hi) - lo)] += t.weights[static_cast<size_t>(s - first)];
        t.first = lo;
        t.weights = std::move(inside);
    }
    return taps;
}

// How far along the path the motion is at time t (both 0 to 1): the speed rises evenly over
// the first fifth, stays even and falls evenly over the last fifth. Its top speed is 1.25 times
// the average, where a smoothstep curve peaks at 1.5: the middle of the move looks as even as a
// plain linear one, and the ends still start and stop softly.
double Eased(double t) {
    constexpr double ramp = 0.2, top = 1 / (1 - ramp);
    if (t < ramp) return 0.5 * top * t * t / ramp;
    if (t > 1 - ramp) return 1 - 0.5 * top * (1 - t) * (1 - t) / ramp;
    return top * (t - ramp / 2);
}

// A visible part of the picture in shares of its width and height.
struct Window {
    double left, top, width, height;
};

class PanZoomClip : public FilterClip {
public:
    PanZoomClip(ClipRef picture, int frames, double startZoom, double endZoom, double startX, double startY,
                double endX, double endY, int width, int height)
        : picture_(std::move(picture)),
          startZoom_(startZoom), endZoom_(endZoom), startX_(startX), startY_(startY), endX_(endX), endY_(endY) {
        vi_ = picture_->info();
        vi_.width = width;
        vi_.height = height;
        vi_.numFrames = frames;
        vi_.numAudioSamples = 0;
        vi_.audioRate = 0;
        vi_.channels = 0;
        vi_.sampleType = SampleType::None;
    }

    // The picture is asked for again on every frame rather than held: the frame cache keeps it
    // while the slide is drawn, and lets it go when the show has moved on. A show holds a clip
    // like this for every moving slide, each picture larger than the frame.
    FrameRef getFrame(int n) override {
        const FrameRef picture = picture_->getFrame(0);
        const Window window = WindowAt(n);
        auto out = std::make_shared<Frame>(vi_.width, vi_.height, vi_.pixelType);
        for (int p = 0; p < out->planeCount(); ++p) Resample(*picture, *out, p, window);
        return out;
    }

private:
    Window WindowAt(int n) const {
        const double t = vi_.numFrames > 1 ? double(n) / (vi_.numFrames - 1) : 0.0;
        const double eased = Eased(t);
        auto along = [eased](double from, double to) { return from + (to - from) * eased; };
        const double zoom = std::max(1.0, along(startZoom_, endZoom_));
        const double size = 1.0 / zoom;
        const double left = std::clamp(along(startX_, endX_) - size / 2, 0.0, 1.0 - size);
        const double top = std::clamp(along(startY_, endY_) - size / 2, 0.0, 1.0 - size);
        return {left, top, size, size};
    }

    // One plane: its samples are rowSize / planeWidth interleaved components (4 for RGB32).
    static void Resample(const Frame& source, Frame& out, int p, const Window& window) {
        const int components = p == 0 ? source.rowSize(0) / source.width() : 1;
        const int sourceWidth = source.rowSize(p) / components, sourceHeight = source.planeHeight(p);
        const int outWidth = out.rowSize(p) / components, outHeight = out.planeHeight(p);
        const std::vector<Taps> across =
            TapsFor(outWidth, window.left * sourceWidth, window.width * sourceWidth, sourceWidth);
        const std::vector<Taps> down =
            TapsFor(outHeight, window.top * sourceHeight, window.height * sourceHeight, sourceHeight);

        // Across first, only over the source rows the output needs.
        const int firstRow = down.front().first;
        const int lastRow = down.back().first + int(down.back().weights.size()) - 1;
        const int rows = lastRow - firstRow + 1;
        const size_t rowLength = size_t(outWidth) * components;
        float* const acrossRows = Scratch(size_t(rows) * rowLength + rowLength);
        for (int y = 0; y < rows; ++y) {
            const uint8_t* line = source.data(p) + size_t(firstRow + y) * source.pitch(p);
            float* target = acrossRows + size_t(y) * rowLength;
            switch (components) {
            case 4: AcrossRow<4>(line, across, target); break;
            case 3: AcrossRow<3>(line, across, target); break;
            default: AcrossRow<1>(line, across, target); break;
            }
        }
        // Then down: each output row is a weighted sum of whole rows, which the compiler turns
        // into wide vector arithmetic.
        float* const sum = acrossRows + size_t(rows) * rowLength;
        for (int y = 0; y < outHeight; ++y) {
            const Taps& t = down[size_t(y)];
            const float* row = acrossRows + size_t(t.first - firstRow) * rowLength;
            const float first = t.weights[0];
            for (size_t i = 0; i < rowLength; ++i) sum[i] = first * row[i];
            for (size_t k = 1; k < t.weights.size(); ++k) {
                const float w = t.weights[k];
                const float* next = row + k * rowLength;
                for (size_t i = 0; i < rowLength; ++i) sum[i] += w * next[i];
            }
            // Weights and samples are never negative, so adding a half and truncating rounds.
            uint8_t* target = out.data(p) + size_t(y) * out.pitch(p);
            for (size_t i = 0; i < rowLength; ++i) target[i] = static_cast<uint8_t>(std::min(sum[i] + 0.5f, 255.0f));
        }
    }

    // A work area of at least `count` floats, kept by the thread from frame to frame: a frame's
    // rows resampled across take some megabytes, which would otherwise be allocated, faulted in
    // and cleared again for every frame.
    static float* Scratch(size_t count) {
        thread_local std::unique_ptr<float[]> area;
        thread_local size_t capacity = 0;
        if (capacity < count) {
            area.reset();
            area = std::make_unique_for_overwrite<float[]>(count);
            capacity = count;
        }
        return area.get();
    }

    // One source line resampled across: the components of a sample are summed together.
    template <int Components>
    static void AcrossRow(const uint8_t* line, const std::vector<Taps>& across, float* target) {
        for (const Taps& t : across) {
            const uint8_t* samples = line + size_t(t.first) * Components;
            float sum[Components] = {};
            for (const float w : t.weights) {
                for (int c = 0; c < Components; ++c) sum[c] += w * samples[c];
                samples += Components;
            }
            for (int c = 0; c < Components; ++c) *target++ = sum[c];
        }
    }

    ClipRef picture_;
    double startZoom_, endZoom_, startX_, startY_, endX_, endY_;
};

bool IsSupported(PixelType type) {
    switch (type) {
    case PixelType::RGB32:
    case PixelType::RGB24:
    case PixelType::YV12:
    case PixelType::YV16:
    case PixelType::YV24:
    case PixelType::Y8: return true;
    default: return false;
    }
}

Value CreatePanZoom(const Arguments& args, ScriptEnvironment&) {
    ClipRef picture = args.asClip(kClip);
    const VideoInfo& vi = picture->info();
    if (!vi.hasVideo() || vi.numFrames < 1) FilterError("PanZoom", "the clip has no picture");
    if (!IsSupported(vi.pixelType))
        FilterError("PanZoom", std::string(PixelTypeName(vi.pixelType)) + " is not supported; convert to RGB32 or YV12");
    const int frames = args.asInt(kFrames, 1);
    const int width = args.asInt(kWidth, vi.width), height = args.asInt(kHeight, vi.height);
    if (frames < 1) FilterError("PanZoom", "frames must be 1 or more");
    if (width < 1 || height < 1 || width > 16384 || height > 16384) FilterError("PanZoom", "the frame size is out of range");
    if (vi.pixelType == PixelType::YV12 && (width % 2 || height % 2))
        FilterError("PanZoom", "YV12 needs an even width and height");
    if ((vi.pixelType == PixelType::YV16) && width % 2) FilterError("PanZoom", "YV16 needs an even width");
    const double startZoom = args.asFloat(kStartZoom, 1), endZoom = args.asFloat(kEndZoom, 1);
    if (!(startZoom >= 1 && endZoom >= 1 && startZoom <= 16 && endZoom <= 16))
        FilterError("PanZoom", "a zoom must lie between 1 (the whole picture) and 16");
    const double xs[] = {args.asFloat(kStartX, 0.5f), args.asFloat(kStartY, 0.5f), args.asFloat(kEndX, 0.5f),
                         args.asFloat(kEndY, 0.5f)};
    for (double x : xs)
        if (!(x >= 0 && x <= 1)) FilterError("PanZoom", "a centre must lie inside the picture (0 to 1)");
    return ClipRef(std::make_shared<PanZoomClip>(picture, frames, startZoom, endZoom, xs[0], xs[1], xs[2], xs[3],
                                                 width, height));
}

}  // namespace

void RegisterPanZoom(FunctionRegistrar& r) { r.addFunction("PanZoom", "ciffffffii", CreatePanZoom); }

}  // namespace vcore
