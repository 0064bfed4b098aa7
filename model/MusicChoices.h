// The music's choices as the window's lists, option.ini and the batch mode know them: the
// fade-in and fade-out lists (seconds), looping, and where the music ends.
#pragma once

#include <string>
#include <vector>

#include "model/MakeJob.h"
#include "settings/Options.h"

namespace velora {

// The entries of both fade lists in tenths of a second, "None" first. option.ini keeps the
// selected entry's index ("MusicFadeIn", "MusicFadeOut"): entries are only ever appended.
inline constexpr int32_t kFadeChoiceTenths[] = {0, 5, 10, 20, 30, 50};
inline constexpr int kFadeChoiceCount = int(std::size(kFadeChoiceTenths));

// The entries of the ending list ("MusicEnd"): index 1 is the earlier run-on ending.
inline constexpr const char* kMusicEndingTexts[] = {"With the last picture", "3 s past the last picture, no fade-out"};

std::vector<std::string> FadeChoiceTexts();  // "None", "0.5 s", "1 s", ...
// The entry nearest to tenths.
int NearestFadeChoice(int32_t tenths);

// The saved choices of the "SlideShow" section; indexes out of range fall back to the default.
MusicPlay MusicPlayFromOptions(const ShowStyleOptions& options);
void MusicPlayToOptions(const MusicPlay& play, ShowStyleOptions& options);

// Seconds as the batch mode takes them ("2", "0.5", "1.25" rounds to tenths), 0 to 60.
bool ParseFadeSeconds(const std::string& text, int32_t& tenths);

}  // namespace velora
