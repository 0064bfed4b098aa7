// The nine output families in one table. A row holds everything that differs by family: the
// name in the family list, the codec lists, the selections a family change makes, the rules a
// codec pick runs, the codec names the conversion core needs instead of the listed ones, how
// the job's variant is chosen, and which argument style writes the family's command line.
// The window, the batch mode, the job building and the argument builders all read this table;
// adding a family is adding a row (and, for a new kind of command line, an argument style).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/OptionList.h"

namespace velora {

// Numbered from 1 everywhere (the job, the rules, the argument builders); the family list in
// the window and the batch mode's --format count from 0, converted by the two functions below.
enum class Family : int32_t {
    Avi = 1,
    WindowsMedia,
    Disc,
    IPod,
    Mp4Player,
    Flash,
    QuickTime,
    Psp,
    CellPhone,
};
constexpr int kFamilyCount = 9;
// What the first start (and a saved family that is not one of the nine) shows.
constexpr Family kFirstStartFamily = Family::Mp4Player;

constexpr int NumberOf(Family family) { return static_cast<int>(family); }
// The family at a family-list entry, or none for an index outside the list.
std::optional<Family> FamilyAtListIndex(int index);
int ListIndexOf(Family family);
// The family a job or the option model carries by number, or none outside 1..9.
std::optional<Family> FamilyFromNumber(int number);

// The flavour of its family that the argument builder writes, carried in MakeJob::variant.
// The numbers are the ones jobs have always carried.
// AVI, Flash and QuickTime: the variant is the chosen video list entry.
enum class AviVariant : int32_t { Xvid = 0, Divx = 1, MsMpeg4 = 2, Mjpeg = 3 };
enum class FlashVariant : int32_t { Swf = 0, Flv = 1 };
enum class QuickTimeVariant : int32_t { Xvid = 0, Divx = 1, H264 = 2, H263p = 3 };
// The MP4 player and the phone pick their container by variant.
enum class HandheldVariant : int32_t { ThreeGp = 0, Avi = 3, Mp4 = 5 };
// One flavour each.
enum class IPodVariant : int32_t { Standard = 7 };
enum class PspVariant : int32_t { Standard = 1 };

template <typename Variant>
constexpr int32_t VariantNumber(Variant variant) {
    return static_cast<int32_t>(variant);
}

// How a family's codec and container arguments are written (COMMON's argument builders).
enum class ArgumentStyle {
    Avi,           // FourCC tags by variant
    WindowsMedia,  // -vcodec and -acodec as they stand, .wmv or .asf by codec
    DiscTarget,    // -target with the disc standard
    IPod,          // AAC-LC and the iPod's rate control
    Handheld,      // container by variant (MP4 player, phone)
    Flash,         // -f swf or -vcodec flv by variant
    QuickTime,     // the divx entry as plain MPEG-4
    Psp,           // AAC-LC, the PSP container and its tuning
};

// A codec pick's rule: the first rule whose codec matches (null: any other codec) decides.
// `fixed` are values the output standard writes whatever the lists say: they are selected and
// their lists greyed while that codec is chosen.
struct CodecRule {
    const char* codec;
    ListSettings settings;
    ListSettings fixed = {};
};

// A list entry replaced by the encoder library's name on the job (entry kEveryEntry: whatever
// entry is chosen).
struct CoreCodecName {
    int entry;
    const char* coreName;
};
constexpr int kEveryEntry = -100;

struct FamilyRow {
    Family family;
    const char* name;  // the family list's text; the spelling is the program's own
    std::vector<std::string> videoCodecs;
    std::vector<std::string> audioCodecs;
    ListSettings defaults;  // after the common defaults, on every change to this family
    std::vector<CodecRule> videoCodecRules;
    std::vector<CodecRule> audioCodecRules;  // a matching rule ends the audio codec pick
    std::vector<CoreCodecName> videoCoreNames;
    std::vector<CoreCodecName> audioCoreNames;
    // The job's variant from the chosen video entry (current: the variant the job had).
    int32_t (*variantOf)(int videoEntry, int32_t current);
    ArgumentStyle arguments;
};

// The nine rows in family-list order.
std::span<const FamilyRow> FamilyTable();
const FamilyRow& RowOf(Family family);
// The row of a carried number, or null outside 1..9.
const FamilyRow* FindFamily(int number);

// The selections every family change makes before the family's own.
const ListSettings& CommonFamilyDefaults();
// Lists a codec rule may fix and grey; a family change makes them all selectable again.
constexpr std::array<OptionList, 6> kFixableLists{OptionList::FrameRate,    OptionList::FrameSize,
                                                  OptionList::VideoBitrate, OptionList::AudioBitrate,
                                                  OptionList::SampleRate,   OptionList::Channels};

}  // namespace velora
