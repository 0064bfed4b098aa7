#include "model/OutputCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>

#include "model/Families.h"

namespace velora {

namespace {

constexpr int kDiscFamily = 3;

// What a disc standard fixes of the frame; the height has a PAL and an NTSC/film value. The
// conversion core applies the same table when the command line names the standard.
struct DiscFrame {
    const char* name;
    int width, palHeight, ntscHeight;
};
constexpr DiscFrame kDiscFrames[] = {{"vcd", 352, 288, 240}, {"svcd", 480, 576, 480}, {"dvd", 720, 576, 480}};

// H.263 baseline codes five picture formats only; the core takes the nearest one.
struct Size {
    int width, height;
};
constexpr Size kH263Sizes[] = {{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}};

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// A norm named in the standard wins; without one the frame rate decides, as in the core.
bool IsPal(const char* standard, double frameRate) {
    if (StartsWith(standard, "pal-")) return true;
    if (StartsWith(standard, "ntsc-") || StartsWith(standard, "film-")) return false;
    const bool film = std::fabs(frameRate - 24000.0 / 1001) < 0.01;
    const bool ntsc = std::fabs(frameRate - 30000.0 / 1001) < 0.01 || std::fabs(frameRate - 30.0) < 0.01;
    return !(film || ntsc);
}

// The disc family names standards, which set the frame size over the -s before them; plain
// MPEG codec names leave it as asked.
bool ApplyDiscStandard(const MakeJob& job, Size& size) {
    if (job.formatFamily != kDiscFamily) return false;
    const char* codec = job.videoCodec;
    const char* dash = std::strchr(codec, '-');
    const char* name = dash ? dash + 1 : codec;
    for (const DiscFrame& disc : kDiscFrames) {
        if (std::strcmp(name, disc.name) != 0) continue;
        size = {disc.width, IsPal(codec, job.frameRate) ? disc.palHeight : disc.ntscHeight};
        return true;
    }
    return false;
}

Size CodecSize(const char* codec, Size asked) {
    if (std::strcmp(codec, "h263") == 0) {
        Size best = kH263Sizes[0];
        for (const Size& s : kH263Sizes)
            if (std::abs(s.width - asked.width) + std::abs(s.height - asked.height) <
                std::abs(best.width - asked.width) + std::abs(best.height - asked.height))
                best = s;
        return best;
    }
    // Custom H.263+ formats are coded in units of four pixels.
    if (std::strcmp(codec, "h263p") == 0)
        return {std::max(4, (asked.width + 2) / 4 * 4), std::max(4, (asked.height + 2) / 4 * 4)};
    // 4:2:0 and 4:2:2 chroma need even sizes.
    return {std::max(2, asked.width & ~1), std::max(2, asked.height & ~1)};
}

struct Ratio {
    long long num = 0, den = 0;
};

// "4:3", "16/9" or a decimal such as "1.7778"; {0, 0} when the text is none of them.
Ratio ParseAspect(const char* text) {
    const std::string t(text);
    const size_t split = t.find_first_of(":/");
    if (split != std::string::npos) {
        const long long num = std::atoll(t.substr(0, split).c_str()), den = std::atoll(t.substr(split + 1).c_str());
        return num > 0 && den > 0 ? Ratio{num, den} : Ratio{};
    }
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || !(value > 0)) return {};
    return {std::llround(value * 10000), 10000};
}

// The nearest ratio whose terms stay within `limit`, from the continued fraction of num/den:
// the bound the H.263 family signals a pixel shape in, which the core reduces to as well.
Ratio Reduced(long long num, long long den, long long limit) {
    const long long divisor = std::gcd(num, den);
    num /= divisor;
    den /= divisor;
    if (num <= limit && den <= limit) return {num, den};
    long long a0 = 0, a1 = 1, b0 = 1, b1 = 0;  // convergents a1/b1
    long long n = num, d = den;
    while (d) {
        const long long q = n / d;
        const long long a2 = q * a1 + a0, b2 = q * b1 + b0;
        if (a2 > limit || b2 > limit) break;
        a0 = a1, b0 = b1, a1 = a2, b1 = b2;
        const long long r = n - q * d;
        n = d, d = r;
    }
    return {a1, b1};
}

}  // namespace

Canvas VideoCanvas(const MakeJob& job) {
    Size size{job.width, job.height};
    if (size.width <= 0 || size.height <= 0) size = {720, 576};
    if (!ApplyDiscStandard(job, size)) size = CodecSize(job.videoCodec, size);

    Canvas canvas;
    canvas.width = size.width;
    canvas.height = size.height;
    // Flash pictures carry no pixel shape: every player shows their pixels square.
    const Ratio display = job.formatFamily == NumberOf(Family::Flash) ? Ratio{} : ParseAspect(job.aspect);
    if (display.num > 0) {
        const Ratio pixel = Reduced(display.num * size.height, display.den * size.width, 255);
        if (pixel.num > 0 && pixel.den > 0) {
            canvas.pixelAspectNum = int(pixel.num);
            canvas.pixelAspectDen = int(pixel.den);
        }
    }
    return canvas;
}

Canvas PreviewCanvas(const MakeJob& job) {
    const Canvas video = VideoCanvas(job);
    double width = video.width * video.PixelAspect();
    double height = video.height;
    if (width > kPreviewCanvasMaxWidth) {
        height *= kPreviewCanvasMaxWidth / width;
        width = kPreviewCanvasMaxWidth;
    }
    Canvas preview;
    // Even sides: the frames are stored with 4:2:0 chroma.
    preview.width = std::max(2, int(std::lround(width / 2)) * 2);
    preview.height = std::max(2, int(std::lround(height / 2)) * 2);
    return preview;
}

Canvas CanvasOf(const MakeJob& job) { return job.preview ? PreviewCanvas(job) : VideoCanvas(job); }

PictureArea PictureAreaOf(const Canvas& canvas) {
    // 576 x 462 of 720 x 576: four fifths of the width, 462/576 of the height.
    return {std::max(1, int(std::lround(canvas.width * canvas.PixelAspect() * 4 / 5))),
            std::max(1, int(std::lround(canvas.height * 462.0 / 576)))};
}

}  // namespace velora
