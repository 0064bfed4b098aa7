#include "core/player/PlayerRun.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>

#include <SDL.h>

#include "core/avs/ScriptRunner.h"
#include "core/player/FrameProducer.h"
#include "core/player/PlayerWindow.h"

namespace vplay {

namespace {

bool IsStandInDriver(std::string_view name) { return name == "dummy" || name == "offscreen"; }

// SDL falls back to a stand-in video driver (nothing on screen) when there is no display;
// only a stand-in asked for by name (SDL_VIDEODRIVER, as tests do) counts as a place to play.
bool StartVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    if (IsStandInDriver(driver) && (!requested || driver != requested)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("only SDL's stand-in video driver \"%s\" is available", std::string(driver).c_str());
        return false;
    }
    return true;
}

// Stand-in drivers have nobody looking at them: a message box there would wait for a click
// that never comes.
bool HasRealDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && !IsStandInDriver(driver);
}

// The user usually starts a preview from the program's window and never sees the player's
// stderr: a failure is shown in a message box too whenever a display exists.
int Fail(const std::string& message, SDL_Window* parent = nullptr) {
    std::cerr << "vplay: " << message << std::endl;
    if (StartVideo() && HasRealDisplay())
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "vplay", message.c_str(), parent);
    return 1;
}

void PrintSummary(const PlaybackSummary& summary, const std::string& how) {
    std::cerr << "vplay: " << summary.framesShown << " frames " << how << ", " << summary.soundSamples
              << " sound samples";
    if (summary.framesSkipped) std::cerr << ", " << summary.framesSkipped << " frames skipped to keep up";
    std::cerr << std::endl;
}

// Without a display the frames and their sound are still produced through the engine, exactly
// as a window would ask for them, so that automatic runs play the whole script.
PlaybackSummary ProduceWithoutDisplay(const vcore::ClipRef& clip, const PlayerOptions& options) {
    PlaybackSummary summary;
    FrameProducer producer(clip, *options.frameLimit, options.audio);
    for (PlayItem item; producer.next(item);) {
        summary.framesShown = item.index + 1;
        summary.soundSamples += int64_t(item.audio.size()) / clip->info().bytesPerAudioSample();
    }
    summary.error = producer.error();
    return summary;
}

}  // namespace

int RunPlayer(const PlayerOptions& options) {
    vcore::LoadedScript script;
    try {
        script = vcore::LoadScriptFile(options.scriptPath);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    const vcore::VideoInfo& info = script.clip->info();
    if (!info.hasVideo()) return Fail("the script \"" + options.scriptPath + "\" returns a clip without pictures");

    if (!StartVideo()) {
        const std::string whyNot = SDL_GetError();
        if (!options.frameLimit) return Fail("no display to play on (" + whyNot + "); --frames N plays without one");
        const PlaybackSummary summary = ProduceWithoutDisplay(script.clip, options);
        if (!summary.error.empty()) return Fail(summary.error);
        PrintSummary(summary, "produced without a display");
        return 0;
    }

    const std::string title = std::filesystem::path(options.scriptPath).filename().string() + " - vplay";
    std::string whyNot;
    std::unique_ptr<PlayerWindow> window = PlayerWindow::Open(title, info, whyNot);
    if (!window) return Fail("cannot open the player's window: " + whyNot);
    PlaybackSummary summary;
    try {
        summary = window->play(script.clip, options);
    } catch (const std::exception& e) {
        summary.error = e.what();
    }
    if (!summary.error.empty()) return Fail(summary.error, window->window());
    PrintSummary(summary, std::string("shown on ") + SDL_GetCurrentVideoDriver());
    return 0;
}

}  // namespace vplay
