/*
 * Uploads clip frames into one streaming SDL texture, choosing the texture format and copy route
 * from a table keyed by pixel type. The constructor builds the texture. For the Luma and Converted
 * routes it also allocates 4:2:0 plane buffers, and for Converted a swscale context turning 4:2:2
 * or 4:4:4 into 4:2:0. upload then copies each frame by the chosen route, so frames must match the
 * width, height and type the uploader was built with.
 */
#include "core/player/FrameUploader.h"

#include <string>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace vplay {

namespace {

// One row per supported pixel type. sourceFormat is used only by the Converted route.
struct FormatRow {
    vcore::PixelType type;
    const char* name;
    uint32_t textureFormat;
    FrameUploader::Route route;
    AVPixelFormat sourceFormat;  // for the converted route: the clip's format in swscale's words
};

using Route = FrameUploader::Route;

// RGB32 is stored B,G,R,A byte by byte, RGB24 B,G,R: SDL's byte-order formats of the same
// names take them without any reordering.
const FormatRow kFormats[] = {
    {vcore::PixelType::YV12, "YV12", SDL_PIXELFORMAT_IYUV, Route::Yuv420, AV_PIX_FMT_NONE},
    {vcore::PixelType::RGB32, "RGB32", SDL_PIXELFORMAT_BGRA32, Route::Packed, AV_PIX_FMT_NONE},
    {vcore::PixelType::RGB24, "RGB24", SDL_PIXELFORMAT_BGR24, Route::Packed, AV_PIX_FMT_NONE},
    {vcore::PixelType::YUY2, "YUY2", SDL_PIXELFORMAT_YUY2, Route::Packed, AV_PIX_FMT_NONE},
    {vcore::PixelType::Y8, "Y8", SDL_PIXELFORMAT_IYUV, Route::Luma, AV_PIX_FMT_NONE},
    {vcore::PixelType::YV16, "YV16", SDL_PIXELFORMAT_IYUV, Route::Converted, AV_PIX_FMT_YUV422P},
    {vcore::PixelType::YV24, "YV24", SDL_PIXELFORMAT_IYUV, Route::Converted, AV_PIX_FMT_YUV444P},
};

// Returns nullptr for types missing from the table, which the constructor rejects.
const FormatRow* FindFormat(vcore::PixelType type) {
    for (const FormatRow& row : kFormats)
        if (row.type == type) return &row;
    return nullptr;
}

}  // namespace

FrameUploader::FrameUploader(SDL_Renderer* renderer, const vcore::VideoInfo& info)
    : width_(info.width), height_(info.height) {
    const FormatRow* format = FindFormat(info.pixelType);
    // Both an unknown pixel type and a clip without video end here.
    if (!format || !info.hasVideo()) throw vcore::Error("vplay: the clip's pixel format cannot be shown");
    route_ = format->route;

    // Streaming access lets the texture be rewritten on every frame.
    texture_ = SDL_CreateTexture(renderer, format->textureFormat, SDL_TEXTUREACCESS_STREAMING, width_, height_);
    if (!texture_)
        throw vcore::Error(std::string("vplay: cannot make a ") + std::to_string(width_) + "x" +
                           std::to_string(height_) + " " + format->name + " texture: " + SDL_GetError());
    // The alpha byte of RGB32 frames carries no meaning for a preview.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);

    if (route_ == Route::Luma || route_ == Route::Converted) {
        // Chroma sizes round up, so a width of 5 gives chroma planes 3 wide.
        const int chromaWidth = (width_ + 1) / 2;
        const int chromaHeight = (height_ + 1) / 2;
        planePitch_[0] = width_;
        planePitch_[1] = planePitch_[2] = chromaWidth;
        planes_[0].resize(size_t(width_) * height_);
        // 128 is neutral chroma, so a Y8 clip shows as grey. The Luma route never writes these
        // planes, so they stay 128.
        planes_[1].assign(size_t(chromaWidth) * chromaHeight, 128);
        planes_[2].assign(size_t(chromaWidth) * chromaHeight, 128);
    }
    if (route_ == Route::Converted) {
        // Only the format changes; the width and height stay the same.
        converter_ = sws_getContext(width_, height_, format->sourceFormat, width_, height_, AV_PIX_FMT_YUV420P,
                                    SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!converter_) throw vcore::Error(std::string("vplay: cannot convert ") + format->name + " frames");
    }
}

FrameUploader::~FrameUploader() {
    // sws_freeContext does nothing for a null context, so the call also covers routes that never
    // created one.
    sws_freeContext(converter_);
    if (texture_) SDL_DestroyTexture(texture_);
}

void FrameUploader::uploadYuv(const uint8_t* y, int yPitch, const uint8_t* u, int uPitch, const uint8_t* v,
                              int vPitch) {
    SDL_UpdateYUVTexture(texture_, nullptr, y, yPitch, u, uPitch, v, vPitch);
}

void FrameUploader::upload(const vcore::Frame& frame) {
    switch (route_) {
        case Route::Packed:
            // Packed formats are one plane, passed with the frame's own pitch.
            SDL_UpdateTexture(texture_, nullptr, frame.data(0), frame.pitch(0));
            break;
        case Route::Yuv420:
            // The three 4:2:0 planes go straight to the texture with no copy.
            uploadYuv(frame.data(0), frame.pitch(0), frame.data(1), frame.pitch(1), frame.data(2), frame.pitch(2));
            break;
        case Route::Luma:
            // The frame's luma plane goes in with the fixed neutral chroma buffers. planes_[0] is
            // not used on this route.
            uploadYuv(frame.data(0), frame.pitch(0), planes_[1].data(), planePitch_[1], planes_[2].data(),
                      planePitch_[2]);
            break;
        case Route::Converted: {
            const uint8_t* source[3] = {frame.data(0), frame.data(1), frame.data(2)};
            const int sourcePitch[3] = {frame.pitch(0), frame.pitch(1), frame.pitch(2)};
            uint8_t* target[3] = {planes_[0].data(), planes_[1].data(), planes_[2].data()};
            // All rows, 0 to height_, are converted into planes_, which are then uploaded like a
            // native 4:2:0 frame.
            sws_scale(converter_, source, sourcePitch, 0, height_, target, planePitch_);
            uploadYuv(target[0], planePitch_[0], target[1], planePitch_[1], target[2], planePitch_[2]);
            break;
        }
    }
}

}  // namespace vplay
