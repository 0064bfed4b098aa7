// The output choices named by their texts, as a person writes them: the batch mode's command
// line ("--video-codec h264") and a project file's header ("video-codec=h264") both name each
// list's entry by the text the window shows. Applying them runs the window's own rules in the
// window's order: the family defaults, then the video codec and the audio codec with their
// rules, then the other lists and the volume.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/OptionModel.h"

namespace velora {

// The words that name the lists, without any "--".
constexpr const char* kFormatWord = "format";
constexpr const char* kVolumeWord = "volume";

// Whether word names one of the choices of NamedChoicesOf.
bool IsChoiceWord(const std::string& word);

// The output family list index for a number ("0".."8") or a family's text as the window shows
// it, also under a name it had in an earlier version; nothing when it names no family.
std::optional<int> FamilyIndexByName(const OptionModel& model, const std::string& name);

// The families as a message lists them: 0 "text", 1 "text", ...
std::string FamilyChoicesText(const OptionModel& model);

// Selects family index `format`, then every named choice present in `values` (keyed by the
// words of NamedChoicesOf, "format" aside). Returns what could not be applied, in that order,
// each naming its word with `wordPrefix` in front ("--" for the command line); a choice that
// could not be applied leaves its list as the earlier steps set it.
std::vector<std::string> ApplyNamedChoices(OptionModel& model, int format,
                                           const std::map<std::string, std::string>& values,
                                           const std::string& wordPrefix);

// Every choice of model by its word and text, in the order ApplyNamedChoices applies them:
// "format" (the family's text), the codecs, the other lists, then "volume" (0..768). A list
// with nothing selected is left out.
std::vector<std::pair<std::string, std::string>> NamedChoicesOf(const OptionModel& model);

}  // namespace velora
