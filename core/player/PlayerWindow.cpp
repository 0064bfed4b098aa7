#include "core/player/PlayerWindow.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iostream>

#include "core/player/AudioOutput.h"
#include "core/player/FrameProducer.h"
#include "core/player/FrameUploader.h"
#include "core/player/PlaybackClock.h"

namespace vplay {

namespace {

// Frames held ready for display; their sound is already queued, so this is also how far the
// sound runs ahead of the picture on screen (a third of a second at 25 frames per second).
constexpr size_t kFramesAhead = 8;
// The longest the loop sleeps, so that closing the window feels immediate.
constexpr int kMaxWaitMs = 10;

double FrameSeconds(const vcore::VideoInfo& info) {
    return info.fpsNum ? double(info.fpsDen) / info.fpsNum : 1.0 / 25;
}

// The clip's size, made smaller with its proportions when the screen cannot hold it.
SDL_Rect InitialWindowSize(const vcore::VideoInfo& info) {
    SDL_Rect bounds;
    double scale = 1.0;
    if (SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
        scale = std::min({1.0, 0.9 * bounds.w / info.width, 0.9 * bounds.h / info.height});
    return SDL_Rect{0, 0, std::max(1, int(info.width * scale)), std::max(1, int(info.height * scale))};
}

bool IsCloseRequest(const SDL_Event& event) {
    if (event.type == SDL_QUIT) return true;
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) return true;
    if (event.type == SDL_KEYDOWN)
        return event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_q;
    return false;
}

bool NeedsRepaint(const SDL_Event& event) {
    return event.type == SDL_WINDOWEVENT &&
           (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
}

}  // namespace

std::unique_ptr<PlayerWindow> PlayerWindow::Open(const std::string& title, const vcore::VideoInfo& info,
                                                 std::string& whyNot) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    const SDL_Rect size = InitialWindowSize(info);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                                          size.h, SDL_WINDOW_RESIZABLE);
    if (!window) {
        whyNot = SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        whyNot = SDL_GetError();
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // The picture keeps its proportions in any window: black bars fill the rest.
    SDL_RenderSetLogicalSize(renderer, info.width, info.height);
    return std::unique_ptr<PlayerWindow>(new PlayerWindow(window, renderer));
}

PlayerWindow::~PlayerWindow() {
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

void PlayerWindow::present(SDL_Texture* picture) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (picture) SDL_RenderCopy(renderer_, picture, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

PlaybackSummary PlayerWindow::play(const vcore::ClipRef& clip, const PlayerOptions& options) {
    const vcore::VideoInfo& info = clip->info();
    const int frameCount = std::min(options.frameLimit.value_or(info.numFrames), info.numFrames);
    const double frameSeconds = FrameSeconds(info);
    PlaybackSummary summary;

    FrameUploader uploader(renderer_, info);
    std::unique_ptr<AudioOutput> audio;
    if (options.audio && info.hasAudio()) {
        std::string whyNot;
        audio = AudioOutput::Open(info, whyNot);
        if (!audio) std::cerr << "vplay: playing without sound: " << whyNot << "\n";
    }
    FrameProducer producer(clip, frameCount, audio != nullptr, kFramesAhead);
    PlaybackClock clock(audio.get());

    std::deque<PlayItem> ready;
    auto takeReady = [&](PlayItem& item) {
        if (audio) audio->queue(item.audio);
        ready.push_back(std::move(item));
    };
    // Some frames and their sound in hand before the sound starts, so that it does not stutter.
    for (PlayItem item; ready.size() < kFramesAhead && producer.next(item);) takeReady(item);

    present(nullptr);
    clock.start();
    if (audio) audio->start();

    bool hasPicture = false;
    bool finishedShown = false;
    for (;;) {
        SDL_Event event;
        bool closed = false;
        while (SDL_PollEvent(&event)) {
            if (IsCloseRequest(event)) closed = true;
            else if (NeedsRepaint(event)) present(hasPicture ? uploader.texture() : nullptr);
        }
        if (closed) break;

        FrameProducer::Poll poll = FrameProducer::Poll::NotYet;
        while (ready.size() < kFramesAhead) {
            PlayItem item;
            poll = producer.tryNext(item);
            if (poll != FrameProducer::Poll::Item) break;
            takeReady(item);
        }

        double waitSeconds = kMaxWaitMs / 1000.0;
        if (!ready.empty()) {
            const double now = clock.now();
            const double due = ready.front().index * frameSeconds;
            if (due <= now) {
                // When the sound has run ahead, show the newest frame that is due and leave the
                // older ones out.
                while (audio && ready.size() > 1 && ready[1].index * frameSeconds <= now) {
                    ready.pop_front();
                    ++summary.framesSkipped;
                }
                const PlayItem& item = ready.front();
                uploader.upload(*item.frame);
                hasPicture = true;
                present(uploader.texture());
                clock.shown(item.index * frameSeconds, frameSeconds);
                summary.framesShown = item.index + 1;
                ready.pop_front();
                if (options.frameLimit && summary.framesShown >= frameCount) break;
                continue;
            }
            waitSeconds = std::min(waitSeconds, due - now);
        } else if (poll == FrameProducer::Poll::End) {
            summary.error = producer.error();
            if (!summary.error.empty() || options.frameLimit) break;
            // The end of the show: the last picture stays until the window is closed.
            if (!finishedShown) {
                SDL_SetWindowTitle(window_, (std::string(SDL_GetWindowTitle(window_)) + " (end)").c_str());
                finishedShown = true;
            }
            waitSeconds = 0.1;
        }
        SDL_WaitEventTimeout(nullptr, std::max(1, int(std::lround(waitSeconds * 1000))));
    }
    if (audio) summary.soundSamples = audio->queuedSamples();
    return summary;
}

}  // namespace vplay
