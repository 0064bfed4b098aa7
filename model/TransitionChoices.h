// The transitions a slide can name: "Cycle" (the default: the next transition of the fixed
// cycle), the named transitions that come with the program in a fixed order, then any other
// transition script in the program's plugin folder (a user's own), sorted by name. A name is
// its script's file name without ".avs".
#pragma once

#include <string>
#include <vector>

namespace velora {

inline constexpr const char* kCycleTransition = "Cycle";

// The named transitions that come with the program, in the order the lists show them.
const std::vector<std::string>& BuiltinTransitionNames();

// "Cycle", the built-in names, then the base names of the other *.avs files in pluginFolder
// (sorted; none when the folder cannot be read).
std::vector<std::string> TransitionChoices(const std::string& pluginFolder);

// The choice that `name` means, spelt as the list spells it (names are matched regardless of
// case, as the script language matches names); empty when none does.
std::string MatchTransition(const std::vector<std::string>& choices, const std::string& name);

// Empty or "Cycle" (any case): the slide takes the cycle's transition.
bool IsCycle(const std::string& name);

// A name that can stand for a script file of the plugin folder: not empty, no folder
// separators, quotes or control characters, and short enough for the job record.
bool IsTransitionName(const std::string& name);

}  // namespace velora
