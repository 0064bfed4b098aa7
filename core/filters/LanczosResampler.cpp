/*
 * Resamples each plane of a frame with integer Lanczos weights in two separable passes.
 * MakePattern turns a source window and an output size into a pattern: for each output position, a
 * first source index and a fixed-length row of weights that sum exactly to kWeightOne.
 * HorizontalRow applies a pattern along a row, and VerticalRow applies one down a stack of rows;
 * both round and clamp to 0..255. ResamplePlane builds both patterns, estimates the
 * multiplications of each pass order, and runs the cheaper order through one intermediate buffer.
 * LanczosResample calls it once per plane, scaling the window to that plane's grid.
 */
#include "core/filters/LanczosResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vcore {

namespace {

// Weights are fixed point, with kWeightOne (16384) standing for 1.0. The SSE2 paths pack each
// weight into one signed 16-bit half of a 32-bit lane.
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;

// Normalised sinc, sin(pi x) / (pi x). Near zero it returns the limit 1 instead of dividing 0 by
// 0.
double Sinc(double x) {
    if (std::fabs(x) < 1e-9) return 1.0;
    x *= M_PI;
    return std::sin(x) / x;
}

// For every output position: the first source index and a fixed number of integer weights.
struct Pattern {
    int length = 0;
    std::vector<int> first;
    std::vector<int> weights;  // outSize * length
};

// scale is output pixels per source pixel. When shrinking, step = scale stretches the kernel, so
// it spans taps / step source pixels on each side. Example with taps 3, shrinking 1000 pixels to
// 250: scale 0.25, support 12, length 25. When enlarging 2x, step stays 1, support is 3 and length
// is 7.
Pattern MakePattern(int sourceSize, double offset, double span, int outSize, int taps) {
    Pattern p;
    double scale = double(outSize) / span;
    double step = std::min(scale, 1.0);
    double support = taps / step;
    // Capping the length at the source size lets first always be placed so that the whole window
    // lies inside the picture.
    p.length = std::min(int(std::ceil(support)) * 2 + 1, std::max(sourceSize, 1));
    p.first.resize(outSize);
    p.weights.assign(size_t(outSize) * p.length, 0);
    std::vector<double> w(p.length);
    for (int i = 0; i < outSize; ++i) {
        // Source coordinate of output pixel i's centre, in the half-pixel-centre convention. For
        // example, with offset 0 and scale 0.25, i = 0 maps to 0.5 / 0.25 - 0.5 = 1.5.
        double center = offset + (i + 0.5) / scale - 0.5;
        int first = int(std::floor(center - support)) + 1;
        // Near the right edge the window is slid left, and near the left edge it is pinned at 0.
        // So first + length never exceeds sourceSize.
        if (first + p.length > sourceSize) first = sourceSize - p.length;
        if (first < 0) first = 0;
        // Taps that fall outside the picture repeat the edge pixel.
        std::vector<double> folded(p.length, 0.0);
        double total = 0;
        // k scans from one length before the unclamped start to two lengths after it. This gathers
        // every tap inside the kernel even when first was slid away from the centre. Taps whose
        // clamped index still falls outside the window are left out of total as well, so the kept
        // weights renormalise.
        for (int k = -p.length; k < 2 * p.length; ++k) {
            int src = int(std::floor(center - support)) + 1 + k;
            double x = (src - center) * step;
            if (std::fabs(x) >= taps) continue;
            double weight = Sinc(x) * Sinc(x / taps);
            int clamped = std::clamp(src, 0, sourceSize - 1) - first;
            if (clamped < 0 || clamped >= p.length) continue;
            folded[clamped] += weight;
            total += weight;
        }
        int sum = 0, biggest = 0;
        for (int k = 0; k < p.length; ++k) {
            // Dividing by total makes the weights sum to 1 before rounding.
            int v = int(std::lround(folded[k] / total * kWeightOne));
            p.weights[size_t(i) * p.length + k] = v;
            sum += v;
            if (std::abs(v) > std::abs(p.weights[size_t(i) * p.length + biggest])) biggest = k;
        }
        // Rounding can leave the row a little off kWeightOne; three weights of a third each round
        // to 5461, summing to 16383. The remainder goes to the largest-magnitude weight, so the
        // row sums exactly to kWeightOne and a flat area keeps its value.
        p.weights[size_t(i) * p.length + biggest] += kWeightOne - sum;
        p.first[i] = first;
    }
    return p;
}

// Adds half a unit before the shift, to round to nearest. For example, 100.5 * 16384 = 1646592
// becomes 101. The clamp catches the overshoot that the negative lobes cause at sharp edges.
inline uint8_t Clamp8(int v) { return uint8_t(std::clamp((v + kWeightOne / 2) >> kWeightBits, 0, 255)); }

// One row, `Channels` interleaved bytes per pixel, along the row.
template <int Channels>
void HorizontalRow(const uint8_t* __restrict in, uint8_t* __restrict out, const Pattern& h, int outWidth) {
    // Each output pixel is the dot product of its weight row with length consecutive source pixels
    // starting at first[x]. Each channel accumulates separately.
    for (int x = 0; x < outWidth; ++x) {
        const int* w = &h.weights[size_t(x) * h.length];
        const uint8_t* p = in + size_t(h.first[x]) * Channels;
        int acc[Channels] = {};
        for (int k = 0; k < h.length; ++k)
            for (int c = 0; c < Channels; ++c) acc[c] += w[k] * p[k * Channels + c];
        for (int c = 0; c < Channels; ++c) out[x * Channels + c] = Clamp8(acc[c]);
    }
}

#ifdef __SSE2__
// Photos are RGB32: four channels of two neighbouring taps in one multiply-add of 16-bit pairs.
void HorizontalRowBgra(const uint8_t* __restrict in, uint8_t* __restrict out, const Pattern& h, int outWidth) {
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi32(kWeightOne / 2);
    for (int x = 0; x < outWidth; ++x) {
        const int* w = &h.weights[size_t(x) * h.length];
        const uint8_t* p = in + size_t(h.first[x]) * 4;
        __m128i acc = _mm_setzero_si128();
        int k = 0;
        for (; k + 1 < h.length; k += 2) {
            // Loads two neighbouring pixels (8 bytes) and widens them to 16 bits.
            __m128i two = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k * 4)), zero);
            // Interleaves channel c of pixel k with channel c of pixel k + 1. Each 32-bit lane
            // then holds one channel's pair.
            __m128i paired = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
            // Puts w[k] in the low half and w[k + 1] in the high half. madd then yields c_k * w[k]
            // + c_{k+1} * w[k+1] per channel.
            __m128i weights = _mm_set1_epi32(int((uint32_t(w[k + 1]) << 16) | (uint32_t(w[k]) & 0xffff)));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(paired, weights));
        }
        // With an odd length, the last pixel is widened to 32-bit lanes whose high halves are
        // zero. Only the low weight half then contributes.
        if (k < h.length) {
            int32_t pixel;
            std::memcpy(&pixel, p + k * 4, 4);
            __m128i one = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(pixel), zero), zero);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(one, _mm_set1_epi32(w[k] & 0xffff)));
        }
        __m128i v = _mm_srai_epi32(_mm_add_epi32(acc, round), kWeightBits);
        // Saturating packs to 16 and then 8 bits clamp to 0..255, matching Clamp8. The low 4 bytes
        // hold the output pixel.
        v = _mm_packus_epi16(_mm_packs_epi32(v, v), zero);
        int32_t result = _mm_cvtsi128_si32(v);
        std::memcpy(out + x * 4, &result, 4);
    }
}
#endif

// Any channel count other than 3 or 4 is treated as one byte per sample, as LanczosResample passes
// for planar types.
void HorizontalRow(int channels, const uint8_t* in, uint8_t* out, const Pattern& h, int outWidth) {
    switch (channels) {
#ifdef __SSE2__
    case 4: HorizontalRowBgra(in, out, h, outWidth); break;
#else
    case 4: HorizontalRow<4>(in, out, h, outWidth); break;
#endif
    case 3: HorizontalRow<3>(in, out, h, outWidth); break;
    default: HorizontalRow<1>(in, out, h, outWidth); break;
    }
}

// Output row y from the rows the vertical pattern names; `rowAt(i)` gives source row i.
template <class RowAt>
void VerticalRow(RowAt rowAt, uint8_t* out, const Pattern& v, int y, size_t bytes, std::vector<int>& acc) {
    // Every byte column is filtered on its own, so a row is handled as a flat run of bytes,
    // whatever the pixel layout.
    const int* w = &v.weights[size_t(y) * v.length];
    std::vector<const uint8_t*> rows(size_t(v.length));
    for (int k = 0; k < v.length; ++k) rows[k] = rowAt(v.first[y] + k);
    size_t i = 0;
#ifdef __SSE2__
    // Eight bytes at a time, two rows per multiply-add of 16-bit pairs.
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi32(kWeightOne / 2);
    for (; i + 8 <= bytes; i += 8) {
        __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
        int k = 0;
        // Rows are taken in pairs, so madd computes a * w[k] + b * w[k+1]. An odd last row is
        // paired with zeros and a weight of 0. lo collects bytes 0..3 and hi collects bytes 4..7.
        for (; k < v.length; k += 2) {
            __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[k] + i)), zero);
            __m128i b = k + 1 < v.length ? _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[k + 1] + i)), zero) : zero;
            int w1 = k + 1 < v.length ? w[k + 1] : 0;
            __m128i weights = _mm_set1_epi32(int((uint32_t(w1) << 16) | (uint32_t(w[k]) & 0xffff)));
            lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), weights));
            hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), weights));
        }
        lo = _mm_srai_epi32(_mm_add_epi32(lo, round), kWeightBits);
        hi = _mm_srai_epi32(_mm_add_epi32(hi, round), kWeightBits);
        __m128i packed = _mm_packus_epi16(_mm_packs_epi32(lo, hi), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), packed);
    }
#endif
    // Scalar tail for the bytes the SSE2 loop left, or for the whole row without SSE2. It
    // accumulates one source row at a time into acc, so acc must hold at least bytes entries.
    if (i == bytes) return;
    std::fill(acc.begin() + i, acc.begin() + bytes, 0);
    for (int k = 0; k < v.length; ++k) {
        const uint8_t* __restrict in = rows[k];
        const int weight = w[k];
        int* __restrict a = acc.data();
        for (size_t j = i; j < bytes; ++j) a[j] += weight * in[j];
    }
    for (size_t j = i; j < bytes; ++j) out[j] = Clamp8(acc[j]);
}

// One plane of `channels` interleaved bytes per pixel. The two passes run in the order that
// costs fewer multiplications: shrinking a photo, the vertical pass first touches only the
// output rows, and its inner loop over whole rows vectorises well.
void ResamplePlane(const uint8_t* src, int srcPitch, int srcWidth, int srcHeight, uint8_t* dst, int dstPitch,
                   int dstWidth, int dstHeight, int channels, double left, double top, double spanX, double spanY,
                   int taps) {
    Pattern h = MakePattern(srcWidth, left, spanX, dstWidth, taps);
    Pattern v = MakePattern(srcHeight, top, spanY, dstHeight, taps);
    // Estimated multiplications of each order. Example, 4000x3000 to 400x300 with taps 3: both
    // lengths are 61, and both orders cost 80.52M. Ties take the vertical-first branch.
    double horizontalFirst = double(srcHeight) * dstWidth * h.length + double(dstHeight) * dstWidth * v.length;
    double verticalFirst = double(dstHeight) * srcWidth * v.length + double(dstHeight) * dstWidth * h.length;
    const size_t srcBytes = size_t(srcWidth) * channels, dstBytes = size_t(dstWidth) * channels;
    // Sized for the wider of the two row widths, because VerticalRow runs on source-width rows in
    // one order and output-width rows in the other.
    std::vector<int> acc(std::max(srcBytes, dstBytes));
    if (verticalFirst <= horizontalFirst) {
        // Vertical first: each output row is first filtered down to one source-width row, then
        // across into dst, so one buffer row is reused.
        std::vector<uint8_t> row(srcBytes);
        for (int y = 0; y < dstHeight; ++y) {
            VerticalRow([&](int i) { return src + size_t(i) * srcPitch; }, row.data(), v, y, srcBytes, acc);
            HorizontalRow(channels, row.data(), dst + size_t(y) * dstPitch, h, dstWidth);
        }
        return;
    }
    // Only the source rows that the vertical pattern reads go through the horizontal pass.
    int rowFirst = *std::min_element(v.first.begin(), v.first.end());
    int rowLast = std::min(srcHeight - 1, *std::max_element(v.first.begin(), v.first.end()) + v.length - 1);
    std::vector<uint8_t> tmp(dstBytes * size_t(rowLast - rowFirst + 1));
    for (int y = rowFirst; y <= rowLast; ++y)
        HorizontalRow(channels, src + size_t(y) * srcPitch, tmp.data() + size_t(y - rowFirst) * dstBytes, h, dstWidth);
    for (int y = 0; y < dstHeight; ++y)
        VerticalRow([&](int i) { return tmp.data() + size_t(i - rowFirst) * dstBytes; }, dst + size_t(y) * dstPitch, v, y,
                    dstBytes, acc);
}

}  // namespace

std::shared_ptr<Frame> LanczosResample(const Frame& source, const SourceWindow& window, int width, int height, int taps) {
    // Allocated with the source's pixel type, so each plane's size follows that type's
    // subsampling.
    auto out = std::make_shared<Frame>(width, height, source.pixelType());
    const PixelType type = source.pixelType();
    if (type == PixelType::YUY2) throw Error("LanczosResize: YUY2 is not supported, convert to YV16 first");
    // RGB32 and RGB24 are interleaved with 4 and 3 bytes per pixel; every other type is resampled
    // as planes of one byte per sample.
    int channels = type == PixelType::RGB32 ? 4 : type == PixelType::RGB24 ? 3 : 1;
    for (int p = 0; p < source.planeCount(); ++p) {
        // Chroma planes: the same window on their smaller grid.
        double sx = double(source.rowSize(p)) / channels / source.width();
        double sy = double(source.planeHeight(p)) / source.height();
        ResamplePlane(source.data(p), source.pitch(p), source.rowSize(p) / channels, source.planeHeight(p), out->data(p),
                      out->pitch(p), out->rowSize(p) / channels, out->planeHeight(p), channels, window.left * sx,
                      window.top * sy, window.width * sx, window.height * sy, taps);
    }
    return out;
}

}  // namespace vcore
