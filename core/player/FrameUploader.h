// Puts the clip's frames into an SDL texture of the renderer. The formats SDL shows directly
// are uploaded as they are; the others are first brought to 4:2:0.
#pragma once

#include <memory>
#include <vector>

#include <SDL.h>

#include "core/avs/Clip.h"

struct SwsContext;

namespace vplay {

class FrameUploader {
public:
    // Throws vcore::Error when the clip's format cannot be shown or the texture not be made.
    FrameUploader(SDL_Renderer* renderer, const vcore::VideoInfo& info);
    ~FrameUploader();
    FrameUploader(const FrameUploader&) = delete;
    FrameUploader& operator=(const FrameUploader&) = delete;

    void upload(const vcore::Frame& frame);
    SDL_Texture* texture() const { return texture_; }

    // How the planes reach the texture: as they are (packed formats, 4:2:0), luma with neutral
    // chroma beside it, or converted to 4:2:0 first.
    enum class Route { Packed, Yuv420, Luma, Converted };

private:
    void uploadYuv(const uint8_t* y, int yPitch, const uint8_t* u, int uPitch, const uint8_t* v, int vPitch);

    Route route_ = Route::Packed;
    int width_ = 0;
    int height_ = 0;
    SDL_Texture* texture_ = nullptr;
    // Luma: neutral chroma planes shown with a grey picture. Converted: the 4:2:0 copy.
    std::vector<uint8_t> planes_[3];
    int planePitch_[3] = {0, 0, 0};
    SwsContext* converter_ = nullptr;
};

}  // namespace vplay
