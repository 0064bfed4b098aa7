// The player's window: shows the clip's frames at its frame rate, scaled to the window with
// the picture's proportions kept, with the clip's sound, until the window is closed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <SDL.h>

#include "core/avs/Clip.h"
#include "core/player/PlayerOptions.h"

namespace vplay {

struct PlaybackSummary {
    int framesShown = 0;      // frames played through, the skipped ones included
    int framesSkipped = 0;    // left out to stay with the sound
    int64_t soundSamples = 0;  // per channel
    std::string error;        // the clip failed while playing
};

class PlayerWindow {
public:
    // Needs SDL's video started. Returns nullptr with the reason in `whyNot`.
    static std::unique_ptr<PlayerWindow> Open(const std::string& title, const vcore::VideoInfo& info,
                                              std::string& whyNot);
    ~PlayerWindow();
    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;

    // Plays until the window is closed, or, with a frame limit, until that many frames (or the
    // whole clip) have been shown.
    PlaybackSummary play(const vcore::ClipRef& clip, const PlayerOptions& options);
    SDL_Window* window() const { return window_; }

private:
    PlayerWindow(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
    void present(SDL_Texture* picture);

    SDL_Window* window_;
    SDL_Renderer* renderer_;
};

}  // namespace vplay
