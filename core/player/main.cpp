// vplay: plays a script in a window with its sound; the program's preview starts it with the
// script's path and waits until it is closed.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <iostream>
#include <string>
#include <vector>

#include "core/player/PlayerOptions.h"
#include "core/player/PlayerRun.h"

int main(int argc, char** argv) {
    const vplay::ParsedCommandLine parsed = vplay::ParsePlayerCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        std::cerr << "vplay: " << parsed.error << "\n" << vplay::kPlayerUsage;
        return 2;
    }
    if (parsed.options->helpRequested) {
        std::cout << vplay::kPlayerUsage;
        return 0;
    }
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_EVENTS) != 0) std::cerr << "vplay: " << SDL_GetError() << "\n";
    const int exitCode = vplay::RunPlayer(*parsed.options);
    SDL_Quit();
    return exitCode;
}
