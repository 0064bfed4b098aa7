/*
 * Builds the transition list in a fixed order: Cycle, the built-ins, then the sorted script names
 * found in the plugin folder. Comparisons use strcasecmp throughout, so a name is found in any
 * case and is returned spelt as the list spells it.
 */
#include "model/TransitionChoices.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>

#include "model/MakeJob.h"

namespace velora {

const std::vector<std::string>& BuiltinTransitionNames() {
    static const std::vector<std::string> names = {
        "Dissolve", "FadeBlack", "WipeLeft",  "WipeRight", "WipeUp",
        "WipeDown", "PushLeft",  "PushRight", "PushUp",    "PushDown",
    };
    return names;
}

std::vector<std::string> TransitionChoices(const std::string& pluginFolder) {
    std::vector<std::string> choices{kCycleTransition};
    const std::vector<std::string>& builtins = BuiltinTransitionNames();
    choices.insert(choices.end(), builtins.begin(), builtins.end());
    std::vector<std::string> found;
    // The error_code overloads make a missing or unreadable folder an empty loop instead of an
    // exception. Such a folder yields Cycle and the built-ins only.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(pluginFolder, error)) {
        const std::filesystem::path& path = entry.path();
        // The extension is compared regardless of case, so "Alpha.AVS" counts, and a folder named
        // "folder.avs" is skipped by the regular-file check.
        if (strcasecmp(path.extension().string().c_str(), ".avs") != 0 || !entry.is_regular_file(error)) continue;
        const std::string name = path.stem().string();
        const auto same = [&](const std::string& other) { return strcasecmp(other.c_str(), name.c_str()) == 0; };
        // A script named like an existing choice in any case, such as "cycle.avs" or
        // "Dissolve.avs", is dropped rather than listed twice.
        if (IsTransitionName(name) && std::none_of(choices.begin(), choices.end(), same)) found.push_back(name);
    }
    // std::sort compares bytes, so upper case sorts before lower case: "Alpha", "InCenter",
    // "zeta".
    std::sort(found.begin(), found.end());
    choices.insert(choices.end(), found.begin(), found.end());
    return choices;
}

std::string MatchTransition(const std::vector<std::string>& choices, const std::string& name) {
    for (const std::string& choice : choices)
        if (strcasecmp(choice.c_str(), name.c_str()) == 0) return choice;
    return {};
}

bool IsCycle(const std::string& name) { return name.empty() || strcasecmp(name.c_str(), kCycleTransition) == 0; }

bool IsTransitionName(const std::string& name) {
    // The name must be strictly shorter than kNameField.
    if (name.empty() || name.size() >= size_t(kNameField)) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == '"' || c == ':') return false;
    // "." and ".." would name folders, not scripts.
    return name != "." && name != "..";
}

}  // namespace velora
