/*
 * Converts a frame to another pixel type and reads colour-matrix names. Conversions between RGB24
 * and RGB32 copy the colour bytes directly; all others go through libswscale, using a converter
 * that each thread builds once and reuses while size, formats and matrix stay the same. The matrix
 * picks the YUV coefficients and whether YUV is limited or full range, while RGB is always treated
 * as full range.
 */
#include "core/filters/FormatConversion.h"

#include <mutex>

extern "C" {
#include <libswscale/swscale.h>
}

#include "core/avs/FunctionRegistry.h"
#include "core/avs/LibavPixelFormat.h"

namespace vcore {

namespace {

AVPixelFormat AvFormat(PixelType t) {
    const AVPixelFormat format = LibavPixelFormat(t);
    // A pixel type that libav has no format for is an error, thrown before sws_getContext runs.
    if (format == AV_PIX_FMT_NONE) throw Error("no such pixel type");
    return format;
}

struct MatrixRow {
    const char* name;
    ColorMatrix matrix;
    int swsColorspace;
    bool fullRange;
};
// The pc. names give full-range YUV and the rec names limited range; both 601 rows share one set
// of coefficients, as do both 709 rows.
const MatrixRow kMatrices[] = {
    {"rec601", ColorMatrix::Rec601, SWS_CS_ITU601, false},
    {"pc.601", ColorMatrix::PC601, SWS_CS_ITU601, true},
    {"rec709", ColorMatrix::Rec709, SWS_CS_ITU709, false},
    {"pc.709", ColorMatrix::PC709, SWS_CS_ITU709, true},
};

const MatrixRow& Row(ColorMatrix m) {
    for (const auto& row : kMatrices)
        if (row.matrix == m) return row;
    // A matrix that is not in the table falls back to Rec.601 coefficients and limited range.
    return kMatrices[0];
}

bool IsRgb(PixelType t) { return t == PixelType::RGB24 || t == PixelType::RGB32; }

void RgbRepack(const Frame& in, Frame& out) {
    int inBpp = in.pixelType() == PixelType::RGB32 ? 4 : 3, outBpp = out.pixelType() == PixelType::RGB32 ? 4 : 3;
    for (int y = 0; y < in.height(); ++y) {
        const uint8_t* s = in.data(0) + size_t(y) * in.pitch(0);
        uint8_t* d = out.data(0) + size_t(y) * out.pitch(0);
        for (int x = 0; x < in.width(); ++x) {
            // Only the three colour bytes are copied, so RGB32 input loses its fourth byte when
            // going to RGB24.
            d[x * outBpp] = s[x * inBpp];
            d[x * outBpp + 1] = s[x * inBpp + 1];
            d[x * outBpp + 2] = s[x * inBpp + 2];
            if (outBpp == 4) d[x * outBpp + 3] = 255;
        }
    }
}

}  // namespace

// Matching ignores case, so "Rec709" and "REC709" both give ColorMatrix::Rec709; matrix is left
// untouched when false is returned.
bool ColorMatrixFromName(const std::string& name, ColorMatrix& matrix) {
    std::string lower = ToLower(name);
    for (const auto& row : kMatrices)
        if (lower == row.name) {
            matrix = row.matrix;
            return true;
        }
    return false;
}

namespace {

// A converter set up for one size, pair of formats and matrix. Setting one up costs about as
// much as converting a large frame, and a clip converts frame after frame alike: each thread
// keeps its last one and sets up a new one only when something differs.
SwsContext* ConverterFor(int width, int height, PixelType from, PixelType to, ColorMatrix matrix) {
    struct Kept {
        SwsContext* sws = nullptr;
        int width = 0, height = 0;
        PixelType from = PixelType::None, to = PixelType::None;
        ColorMatrix matrix = ColorMatrix::Rec601;
        ~Kept() { sws_freeContext(sws); }
    };
    // thread_local gives each thread its own converter, so none is shared between threads, and
    // Kept's destructor frees it when the thread ends.
    thread_local Kept kept;
    if (kept.sws && kept.width == width && kept.height == height && kept.from == from && kept.to == to &&
        kept.matrix == matrix)
        return kept.sws;
    sws_freeContext(kept.sws);
    kept.sws = nullptr;  // nothing is kept if the set-up below fails
    SwsContext* sws = sws_getContext(width, height, AvFormat(from), width, height, AvFormat(to),
                                     SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP, nullptr,
                                     nullptr, nullptr);
    if (!sws) throw Error("cannot convert between these pixel types");
    const MatrixRow& m = Row(matrix);
    const int* coefficients = sws_getCoefficients(m.swsColorspace);
    // RGB is full range (1) on either side, while YUV follows the matrix: rec709 to RGB maps
    // limited-range luma 16..235 onto 0..255.
    const int srcRange = IsRgb(from) ? 1 : m.fullRange;
    const int dstRange = IsRgb(to) ? 1 : m.fullRange;
    // Brightness 0, with contrast and saturation at 1 << 16 (unity in 16.16 fixed point), leaves
    // the picture otherwise unchanged.
    sws_setColorspaceDetails(sws, coefficients, srcRange, coefficients, dstRange, 0, 1 << 16, 1 << 16);
    kept.sws = sws;
    kept.width = width, kept.height = height, kept.from = from, kept.to = to, kept.matrix = matrix;
    return sws;
}

}  // namespace

std::shared_ptr<Frame> ConvertFrame(const Frame& in, PixelType target, ColorMatrix matrix) {
    auto out = std::make_shared<Frame>(in.width(), in.height(), target);
    if (IsRgb(in.pixelType()) && IsRgb(target)) {
        RgbRepack(in, *out);
        return out;
    }
    SwsContext* sws = ConverterFor(in.width(), in.height(), in.pixelType(), target, matrix);
    // sws_scale takes four plane pointers and pitches; planes the format lacks are passed as null
    // and 0.
    const uint8_t* src[4] = {in.data(0), in.planeCount() > 1 ? in.data(1) : nullptr, in.planeCount() > 2 ? in.data(2) : nullptr, nullptr};
    int srcPitch[4] = {in.pitch(0), in.planeCount() > 1 ? in.pitch(1) : 0, in.planeCount() > 2 ? in.pitch(2) : 0, 0};
    uint8_t* dst[4] = {out->data(0), out->planeCount() > 1 ? out->data(1) : nullptr, out->planeCount() > 2 ? out->data(2) : nullptr, nullptr};
    int dstPitch[4] = {out->pitch(0), out->planeCount() > 1 ? out->pitch(1) : 0, out->planeCount() > 2 ? out->pitch(2) : 0, 0};
    sws_scale(sws, src, srcPitch, 0, in.height(), dst, dstPitch);
    // The alpha byte is set to 255 afterwards, whatever the conversion left there, so RGB32 output
    // is opaque, as it is in RgbRepack.
    if (target == PixelType::RGB32) {
        for (int y = 0; y < out->height(); ++y) {
            uint8_t* row = out->data(0) + size_t(y) * out->pitch(0);
            for (int x = 0; x < out->width(); ++x) row[4 * x + 3] = 255;
        }
    }
    return out;
}

}  // namespace vcore
