#include "core/plugins/TextSubClip.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <strings.h>

extern "C" {
#include <ass/ass.h>
}

#include "core/plugins/FramePlanes.h"
#include "core/plugins/SrtSubtitles.h"
#include "core/plugins/SubtitleBlend.h"

namespace vcore::plugins {

namespace {
void QuietLibass(int level, const char* format, va_list args, void*) {
    // libass reports font matching and parsing at length; only its errors concern the user.
    if (level > 1) return;
    std::fputs("TextSub: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

bool IsSubRip(const std::string& file) {
    return file.size() >= 4 && strcasecmp(file.c_str() + file.size() - 4, ".srt") == 0;
}

std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Bitmap cache of the renderer in MB; libass gives its cache of composed events half of that.
constexpr int kSubtitleCacheMB = 16;

bool IsBlendable(PixelType type) {
    return type == PixelType::RGB24 || type == PixelType::RGB32 || type == PixelType::Y8 ||
           type == PixelType::YV12 || type == PixelType::YV16 || type == PixelType::YV24;
}
}  // namespace

TextSubClip::TextSubClip(ClipRef child, const std::string& file, double fps)
    : child_(std::move(child)), library_(nullptr, ass_library_done), renderer_(nullptr, ass_renderer_done),
      track_(nullptr, ass_free_track) {
    const VideoInfo& vi = child_->info();
    if (!vi.hasVideo()) throw Error("TextSub: the clip has no video");
    if (!IsBlendable(vi.pixelType)) throw Error("TextSub: unsupported colour format");
    if (fps > 0) fps_ = fps;

    if (FILE* f = std::fopen(file.c_str(), "rb"))
        std::fclose(f);
    else
        throw Error("TextSub: Can't open \"" + file + "\"");

    library_.reset(ass_library_init());
    if (!library_) throw Error("TextSub: cannot start libass");
    ass_set_message_cb(library_.get(), QuietLibass, nullptr);
    renderer_.reset(ass_renderer_init(library_.get()));
    if (!renderer_) throw Error("TextSub: cannot start libass");
    if (IsSubRip(file)) {
        std::string ass = SrtToAss(ReadText(file));
        track_.reset(ass_read_memory(library_.get(), ass.data(), ass.size(), nullptr));
    } else {
        track_.reset(ass_read_file(library_.get(), const_cast<char*>(file.c_str()), nullptr));
    }
    if (!track_) throw Error("TextSub: Can't open \"" + file + "\"");
    ass_set_frame_size(renderer_.get(), vi.width, vi.height);
    // By default libass keeps the bitmaps of the events it has drawn up to 128 + 64 MB. A show
    // draws each event once and in order, so a cache that large only grows with the number of
    // slides; a small one still serves the glyphs the events share.
    ass_set_cache_limits(renderer_.get(), 0, kSubtitleCacheMB);
    // Font names resolve through fontconfig, whose metric aliases map the classic Windows
    // faces to Liberation fonts of the same widths.
    ass_set_fonts(renderer_.get(), nullptr, "serif", ASS_FONTPROVIDER_AUTODETECT, nullptr, 1);
}

int64_t TextSubClip::frameTimeMs(int n) const {
    const VideoInfo& vi = child_->info();
    // 10^7 * n / fps in 100 ns units, then whole milliseconds; with an exact ratio this is
    // floor(1000 * n * den / num).
    if (fps_ > 0) return int64_t(1e7 * n / fps_) / 10000;
    return int64_t(1000) * n * vi.fpsDen / vi.fpsNum;
}

FrameRef TextSubClip::getFrame(int n) {
    FrameRef source = child_->getFrame(n);
    std::lock_guard<std::mutex> lock(mutex_);
    int change = 2;
    ASS_Image* images = ass_render_frame(renderer_.get(), track_.get(), frameTimeMs(n), &change);
    // A still slide is one picture under one subtitle for seconds on end: when neither the picture
    // nor what libass draws has changed since the last frame, that frame is the answer again.
    if (change == 0 && source == lastSource_ && lastFrame_) return lastFrame_;
    FrameRef frame = source;
    if (images) {
        auto drawn = CopyFrame(*source);
        for (ASS_Image* image = images; image; image = image->next)
            BlendSubtitleBitmap(*drawn, SubtitleBitmap{image->bitmap, image->w, image->h, image->stride, image->dst_x,
                                                       image->dst_y, image->color});
        frame = std::move(drawn);
    }
    lastSource_ = std::move(source);
    lastFrame_ = frame;
    return frame;
}

}  // namespace vcore::plugins
