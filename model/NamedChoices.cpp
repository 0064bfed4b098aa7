/*
 * Turns word-and-text choices, from a command line or a project header, into OptionModel
 * selections, and back again. ApplyNamedChoices sets the family first. It then applies the two
 * codec words through the model's codec setters so their rules run, then the plain lists by exact
 * text, and last the volume. A text that differs from a disabled list's selection is refused. Each
 * failure becomes a message while the remaining choices are still applied. NamedChoicesOf walks
 * the same word tables in the same order to write the selections out. FamilyIndexByName finds a
 * family by number, current text or earlier spelling.
 */
#include "model/NamedChoices.h"

namespace velora {

namespace {

// Lists that take a text; the codecs come first, with their rules.
struct ListWord {
    const char* word;
    OptionList list;
};
// Applied before the plain lists, since a codec's rule can change those lists and disable some of
// them.
constexpr ListWord kCodecWords[] = {
    {"video-codec", OptionList::VideoCodec},
    {"audio-codec", OptionList::AudioCodec},
};
constexpr ListWord kPlainListWords[] = {
    {"frame-rate", OptionList::FrameRate},     {"video-bitrate", OptionList::VideoBitrate},
    {"size", OptionList::FrameSize},           {"aspect", OptionList::Aspect},
    {"channels", OptionList::Channels},        {"audio-bitrate", OptionList::AudioBitrate},
    {"sample-rate", OptionList::SampleRate},
};

// Family texts of earlier versions, with the text that replaced them; scripts and project
// files written then still name their family.
struct FamilyAlias {
    const char* earlier;
    const char* now;
};
constexpr FamilyAlias kFamilyAliases[] = {
    {"Window Moive(AVI/DVIX/XVID)", "Windows Movie (AVI/DivX/Xvid)"},
};

// Digits only, at most six, so a sign is refused and stoi cannot overflow; "007" reads as 7.
bool ParseWholeNumber(const std::string& text, int minimum, int maximum, int& value) {
    if (text.empty() || text.size() > 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::stoi(text);
    return value >= minimum && value <= maximum;
}

std::string QuotedList(const std::vector<std::string>& entries) {
    std::string list;
    // Each entry is quoted and the entries are comma-separated, giving "a", "b" for two entries;
    // an empty list gives empty text.
    for (const std::string& entry : entries) list += (list.empty() ? "\"" : ", \"") + entry + "\"";
    return list;
}

std::string FamilyName(const OptionModel& model) {
    // Gives the index followed by the text in brackets, for example "4 (MP4 Player)".
    return std::to_string(model.SelectedIndex(OptionList::Family)) + " (" + model.SelectedText(OptionList::Family) + ")";
}

std::string NotInList(const OptionModel& model, const std::string& word, const std::string& text, OptionList list) {
    return word + " \"" + text + "\" is not offered for output format " + FamilyName(model) +
           ". Valid texts: " + QuotedList(model.List(list).entries);
}

std::string FixingCodec(const OptionModel& model, OptionList list) {
    // Called only for a disabled list; the message names whichever codec list CodecThatFixes
    // returns, with that list's selected text.
    const OptionList codec = model.CodecThatFixes(list);
    return (codec == OptionList::AudioCodec ? "audio codec \"" : "video codec \"") + model.SelectedText(codec) + "\"";
}

const std::string* Find(const std::map<std::string, std::string>& values, const char* word) {
    const auto found = values.find(word);
    // Null when the word is absent, which the callers treat as not given.
    return found == values.end() ? nullptr : &found->second;
}

}  // namespace

bool IsChoiceWord(const std::string& word) {
    // The format word counts as a choice word even though ApplyNamedChoices takes the family from
    // its own argument.
    if (word == kFormatWord || word == kVolumeWord) return true;
    for (const ListWord& row : kCodecWords)
        if (word == row.word) return true;
    for (const ListWord& row : kPlainListWords)
        if (word == row.word) return true;
    return false;
}

std::optional<int> FamilyIndexByName(const OptionModel& model, const std::string& name) {
    const std::vector<std::string>& families = model.List(OptionList::Family).entries;
    int number = 0;
    // A number is tried first, from 0 to the list size minus one. "-1" and "9" fail here and fall
    // through to the text lookup.
    if (ParseWholeNumber(name, 0, int(families.size()) - 1, number)) return number;
    // The match is exact and case-sensitive, so "dvd/vcd/svcd" finds nothing.
    const int index = model.IndexOf(OptionList::Family, name);
    if (index >= 0) return index;
    for (const FamilyAlias& alias : kFamilyAliases) {
        if (name != alias.earlier) continue;
        const int renamed = model.IndexOf(OptionList::Family, alias.now);
        // An alias counts only if its replacement text is in the family list.
        if (renamed >= 0) return renamed;
    }
    return std::nullopt;
}

std::string FamilyChoicesText(const OptionModel& model) {
    const std::vector<std::string>& names = model.List(OptionList::Family).entries;
    std::string list;
    // Each entry is the index, then the quoted text, joined by ", ".
    for (size_t i = 0; i < names.size(); ++i) list += (i ? ", " : "") + std::to_string(i) + " \"" + names[i] + "\"";
    return list;
}

std::vector<std::string> ApplyNamedChoices(OptionModel& model, int format,
                                           const std::map<std::string, std::string>& values,
                                           const std::string& wordPrefix) {
    std::vector<std::string> problems;
    // Fills the codec lists and applies the family defaults before anything else. An out-of-range
    // format leaves the model as it was.
    model.SetFamily(format);

    // A user action on a codec list: the text picks the entry, then the codec's rule runs.
    for (const ListWord& row : kCodecWords) {
        const std::string* text = Find(values, row.word);
        if (!text) continue;
        // Looked up in the codec list just refilled for this family, so a codec that belongs only
        // to another family is refused.
        const int index = model.IndexOf(row.list, *text);
        if (index < 0) {
            problems.push_back(NotInList(model, wordPrefix + row.word, *text, row.list));
            continue;
        }
        // Both setters run their codec's rule. The audio setter also reruns the video rule, so the
        // order video then audio matches the window.
        if (row.list == OptionList::VideoCodec)
            model.SetVideoCodecIndex(index);
        else
            model.SetAudioCodecIndex(index);
    }

    for (const ListWord& row : kPlainListWords) {
        const std::string* text = Find(values, row.word);
        if (!text) continue;
        const std::string word = wordPrefix + row.word;
        // Read after the codec rules ran, so enabled and selected reflect what those rules left.
        const OptionListState& state = model.List(row.list);
        const int index = model.IndexOf(row.list, *text);
        if (index < 0) {
            problems.push_back(NotInList(model, word, *text, row.list));
            continue;
        }
        // A list a codec has fixed (AMR sound is mono at 8000 Hz, a disc target writes its
        // own rates) is greyed out in the window; only its fixed text is accepted.
        if (!state.enabled && index != state.selected) {
            problems.push_back(word + " is fixed at \"" + model.SelectedText(row.list) + "\" with " +
                               FixingCodec(model, row.list) + ". Valid texts: \"" + model.SelectedText(row.list) + "\"");
            continue;
        }
        model.Pick(row.list, index);
    }

    if (const std::string* text = Find(values, kVolumeWord)) {
        int volume = 0;
        // Whole digits only, from 0 to kVolumeMaximum. Anything else leaves the volume as
        // SetFamily reset it.
        if (ParseWholeNumber(*text, 0, kVolumeMaximum, volume))
            model.SetVolume(volume);
        else
            problems.push_back(wordPrefix + kVolumeWord + " \"" + *text +
                               "\" is not a volume. Valid: 0 to 768 (256 = 100 %)");
    }
    // Problems come in word-table order: codecs, then plain lists, then volume.
    return problems;
}

std::vector<std::pair<std::string, std::string>> NamedChoicesOf(const OptionModel& model) {
    std::vector<std::pair<std::string, std::string>> choices;
    auto add = [&](const char* word, OptionList list) {
        // A list whose selection is negative, such as an empty codec list, is left out.
        if (model.SelectedIndex(list) >= 0) choices.emplace_back(word, model.SelectedText(list));
    };
    add(kFormatWord, OptionList::Family);
    for (const ListWord& row : kCodecWords) add(row.word, row.list);
    for (const ListWord& row : kPlainListWords) add(row.word, row.list);
    // The volume is always written, as its number.
    choices.emplace_back(kVolumeWord, std::to_string(model.Volume()));
    return choices;
}

}  // namespace velora
