/*
 * Burns one coverage mask of a single colour into a frame in place. BlendSubtitleBitmap unpacks
 * the 0xRRGGBBTT colour into RGB, Rec.601 TV-range YUV and an opacity, then picks a path by pixel
 * type. Packed RGB is blended per picture pixel. Planar YUV is blended plane by plane with its own
 * component, and subsampled planes average the coverage of the block each sample covers. Both
 * paths read coverage through AlphaAt and write through Mix, a rounded linear blend.
 */
#include "core/plugins/SubtitleBlend.h"

#include <algorithm>
#include <cmath>

#include "core/plugins/FramePlanes.h"

namespace vcore::plugins {

namespace {
uint8_t Mix(uint8_t base, int value, int alpha) {  // alpha 0..255
    // Adding 127 before dividing rounds to nearest. For example, base 16, value 235, alpha 128
    // gives (2032 + 30080 + 127) / 255 = 126.
    return uint8_t((base * (255 - alpha) + value * alpha + 127) / 255);
}

struct Colour {
    int r, g, b;
    int y, u, v;
    int opacity;  // 0..255
};

Colour ColourOf(uint32_t rgba) {
    Colour c;
    c.r = int(rgba >> 24) & 0xFF;
    c.g = int(rgba >> 16) & 0xFF;
    c.b = int(rgba >> 8) & 0xFF;
    // TT counts transparency, so TT 0 is fully opaque (255) and TT 0x80 gives opacity 127.
    c.opacity = 255 - int(rgba & 0xFF);
    // White gives 16 + 219 = 235. Red gives 16 + 65.481, which rounds to 81; its U is 128 - 37.797
    // (90) and its V is 128 + 112 (240).
    c.y = int(std::lround(16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255.0));
    c.u = int(std::lround(128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255.0));
    c.v = int(std::lround(128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255.0));
    return c;
}

// Coverage of picture pixel (px, py) scaled by the colour's opacity; 0 outside the bitmap.
int AlphaAt(const SubtitleBitmap& bitmap, int opacity, int px, int py) {
    const int bx = px - bitmap.x, by = py - bitmap.y;
    if (bx < 0 || by < 0 || bx >= bitmap.width || by >= bitmap.height) return 0;
    // Full coverage 255 at opacity 127 yields 127; Mix of 16 toward 235 at 127 then gives 125.
    return bitmap.coverage[size_t(by) * bitmap.stride + bx] * opacity / 255;
}

void BlendPackedRgb(Frame& frame, const SubtitleBitmap& bitmap, const Colour& c, int bytesPerPixel) {
    // The span is cut to the frame. A bitmap wholly outside leaves x0 >= x1 or y0 >= y1, so
    // nothing is touched.
    const int x0 = std::max(bitmap.x, 0), x1 = std::min(bitmap.x + bitmap.width, frame.width());
    const int y0 = std::max(bitmap.y, 0), y1 = std::min(bitmap.y + bitmap.height, frame.height());
    for (int py = y0; py < y1; ++py) {
        uint8_t* row = frame.data(0) + size_t(py) * frame.pitch(0);
        for (int px = x0; px < x1; ++px) {
            const int alpha = AlphaAt(bitmap, c.opacity, px, py);
            if (!alpha) continue;
            uint8_t* pixel = row + size_t(px) * bytesPerPixel;
            // Bytes are blended in memory order B, G, R. The fourth byte of RGB32 is left as it
            // was.
            pixel[0] = Mix(pixel[0], c.b, alpha);
            pixel[1] = Mix(pixel[1], c.g, alpha);
            pixel[2] = Mix(pixel[2], c.r, alpha);
        }
    }
}

// A subsampled plane takes the mean coverage of the picture pixels each of its samples covers.
void BlendPlane(Frame& frame, int plane, const SubtitleBitmap& bitmap, const Colour& c, int value) {
    const PlaneLayout layout = LayoutOf(frame.pixelType(), plane);
    const int blockW = 1 << layout.shiftX, blockH = 1 << layout.shiftY;
    const int planeW = frame.rowSize(plane);
    const int x0 = std::max(bitmap.x, 0) >> layout.shiftX;
    // The bounds are inclusive sample indices. With bitmap x 2 and width 4 on a plane shifted by
    // 1, x0 = 1 and x1 = 5 >> 1 = 2, the samples over picture columns 2 to 5.
    const int x1 = std::min((bitmap.x + bitmap.width - 1) >> layout.shiftX, planeW - 1);
    const int y0 = std::max(bitmap.y, 0) >> layout.shiftY;
    const int y1 = std::min((bitmap.y + bitmap.height - 1) >> layout.shiftY, frame.planeHeight(plane) - 1);
    for (int sy = y0; sy <= y1; ++sy) {
        uint8_t* row = frame.data(plane) + size_t(sy) * frame.pitch(plane);
        for (int sx = x0; sx <= x1; ++sx) {
            int sum = 0;
            for (int j = 0; j < blockH; ++j)
                for (int i = 0; i < blockW; ++i) sum += AlphaAt(bitmap, c.opacity, (sx << layout.shiftX) + i, (sy << layout.shiftY) + j);
            // Truncating mean: a 2×2 block with two pixels at full coverage and opacity gets alpha
            // 127.
            const int alpha = sum / (blockW * blockH);
            if (alpha) row[sx] = Mix(row[sx], value, alpha);
        }
    }
}
}  // namespace

void BlendSubtitleBitmap(Frame& frame, const SubtitleBitmap& bitmap) {
    // An empty bitmap has nothing to draw.
    if (bitmap.width <= 0 || bitmap.height <= 0) return;
    const Colour c = ColourOf(bitmap.rgba);
    // A fully transparent colour would leave every pixel as it is, so blending stops here.
    if (c.opacity == 0) return;
    switch (frame.pixelType()) {
    case PixelType::RGB24: BlendPackedRgb(frame, bitmap, c, 3); return;
    case PixelType::RGB32: BlendPackedRgb(frame, bitmap, c, 4); return;
    case PixelType::Y8:
    case PixelType::YV12:
    case PixelType::YV16:
    case PixelType::YV24: {
        const int values[3] = {c.y, c.u, c.v};
        // Y8 has one plane and takes only c.y; the three-plane formats take Y, U and V in order.
        for (int p = 0; p < frame.planeCount(); ++p) BlendPlane(frame, p, bitmap, c, values[p]);
        return;
    }
    case PixelType::YUY2:
    case PixelType::None: break;
    }
    // YUY2, None and any type not listed end here.
    throw Error("TextSub: unsupported colour format");
}

}  // namespace vcore::plugins
