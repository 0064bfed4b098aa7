#include "core/player/FrameUploader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace vplay {
namespace {

using vcore::PixelType;

// One colour in both forms: YUV (limited range, BT.601) and the RGB it stands for.
struct Colour {
    uint8_t y, u, v;
    uint8_t r, g, b;
};
constexpr Colour kRed{81, 90, 240, 255, 0, 0};
constexpr Colour kBlue{41, 240, 110, 0, 0, 255};
constexpr Colour kWhite{235, 128, 128, 255, 255, 255};
constexpr Colour kBlack{16, 128, 128, 0, 0, 0};

// A frame whose left half is `left` and right half `right`, in the layout of its format.
std::shared_ptr<vcore::Frame> TwoHalves(PixelType type, int width, int height, Colour left, Colour right) {
    auto frame = std::make_shared<vcore::Frame>(width, height, type);
    for (int p = 0; p < frame->planeCount(); ++p) {
        for (int row = 0; row < frame->planeHeight(p); ++row) {
            uint8_t* line = frame->data(p) + size_t(row) * frame->pitch(p);
            const int rowSize = frame->rowSize(p);
            for (int x = 0; x < rowSize; ++x) {
                const bool isLeft = x < rowSize / 2;
                const Colour& c = isLeft ? left : right;
                switch (type) {
                    case PixelType::RGB32: line[x] = std::array<uint8_t, 4>{c.b, c.g, c.r, 0}[x % 4]; break;
                    case PixelType::RGB24: line[x] = std::array<uint8_t, 3>{c.b, c.g, c.r}[x % 3]; break;
                    case PixelType::YUY2: line[x] = std::array<uint8_t, 4>{c.y, c.u, c.y, c.v}[x % 4]; break;
                    default: line[x] = std::array<uint8_t, 3>{c.y, c.u, c.v}[p]; break;
                }
            }
        }
    }
    return frame;
}

// Renders one frame through the uploader onto a software surface and reads it back.
class SoftwareScreen {
public:
    SoftwareScreen(int width, int height)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer_(SDL_CreateSoftwareRenderer(surface_)) {}
    ~SoftwareScreen() {
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    SDL_Renderer* renderer() const { return renderer_; }
    void show(SDL_Texture* texture) {
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }
    std::array<int, 3> rgbAt(int x, int y) const {
        uint32_t pixel = 0;
        SDL_Rect one{x, y, 1, 1};
        SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        return {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
    }

private:
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
};

void ExpectColour(const std::array<int, 3>& rgb, const Colour& c, const std::string& where) {
    constexpr int kTolerance = 6;  // YUV to RGB rounding
    EXPECT_LE(std::abs(rgb[0] - c.r), kTolerance) << where << " red " << rgb[0];
    EXPECT_LE(std::abs(rgb[1] - c.g), kTolerance) << where << " green " << rgb[1];
    EXPECT_LE(std::abs(rgb[2] - c.b), kTolerance) << where << " blue " << rgb[2];
}

TEST(FrameUploader, ShowsEveryClipFormatWithItsColoursInPlace) {
    struct Case {
        PixelType type;
        const char* name;
        Colour left, right;
    };
    // Red and blue tell whether B and R or U and V were swapped; Y8 has grey only.
    const Case cases[] = {
        {PixelType::YV12, "YV12", kRed, kBlue},   {PixelType::RGB32, "RGB32", kRed, kBlue},
        {PixelType::RGB24, "RGB24", kRed, kBlue}, {PixelType::YUY2, "YUY2", kRed, kBlue},
        {PixelType::YV16, "YV16", kRed, kBlue},   {PixelType::YV24, "YV24", kRed, kBlue},
        {PixelType::Y8, "Y8", kWhite, kBlack},
    };
    constexpr int kWidth = 32, kHeight = 16;
    for (const Case& c : cases) {
        vcore::VideoInfo info;
        info.width = kWidth;
        info.height = kHeight;
        info.pixelType = c.type;
        SoftwareScreen screen(kWidth, kHeight);
        ASSERT_NE(screen.renderer(), nullptr) << SDL_GetError();
        FrameUploader uploader(screen.renderer(), info);
        uploader.upload(*TwoHalves(c.type, kWidth, kHeight, c.left, c.right));
        screen.show(uploader.texture());
        // Top and bottom rows too: a wrong pitch or plane height shows there first.
        for (int y : {0, kHeight / 2, kHeight - 1}) {
            ExpectColour(screen.rgbAt(kWidth / 4, y), c.left, std::string(c.name) + " left, row " + std::to_string(y));
            ExpectColour(screen.rgbAt(3 * kWidth / 4, y), c.right, std::string(c.name) + " right, row " + std::to_string(y));
        }
    }
}

TEST(FrameUploader, AFrameLargerThanItsPictureIsReadByItsPitch) {
    // Frames may pad their rows; a 4:2:0 frame of an odd-looking width shows that the pitch,
    // not the width, steps from row to row.
    vcore::VideoInfo info;
    info.width = 18;
    info.height = 10;
    info.pixelType = PixelType::YV12;
    auto frame = TwoHalves(PixelType::YV12, 18, 10, kBlue, kRed);
    SoftwareScreen screen(18, 10);
    FrameUploader uploader(screen.renderer(), info);
    uploader.upload(*frame);
    screen.show(uploader.texture());
    for (int y = 0; y < 10; ++y) {
        ExpectColour(screen.rgbAt(2, y), kBlue, "left row " + std::to_string(y));
        ExpectColour(screen.rgbAt(15, y), kRed, "right row " + std::to_string(y));
    }
}

TEST(FrameUploader, RefusesAClipWithoutPictures) {
    vcore::VideoInfo info;  // no size, no format
    SoftwareScreen screen(8, 8);
    EXPECT_THROW(FrameUploader(screen.renderer(), info), vcore::Error);
}

}  // namespace
}  // namespace vplay
