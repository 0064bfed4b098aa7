/*
 * Holds the ten option lists of the output window and the rules that tie their selections
 * together. The fixed lists are filled once in the constructor; the codec lists are refilled from
 * kCodecs whenever the family changes. SetFamily applies the common and then the per-family
 * defaults by text. SetVideoCodecIndex and SetAudioCodecIndex then run the first matching codec
 * rule, and the AMR rule disables and fixes the three audio detail lists. Restore instead reloads
 * saved indexes without running any rule, and Selections hands the current indexes back for
 * saving.
 */
#include "model/OptionModel.h"

#include <algorithm>
#include <cstdio>

namespace velora {
namespace {

using Texts = std::vector<std::string>;

// The option texts are the program's vocabulary: the make job carries them to the converter
// as they stand, so the spellings (including "Moive" and the blanks in the sizes) are fixed.
constexpr int kDefaultFamilyIndex = 4;  // "MP4 Player", the first start's family

// A family's position here is its list index. formatFamily_ is that index plus one, and it indexes
// kCodecs, kFamilyDefaults and the rule rows.
const Texts kFamilies{
    "Windows Movie (AVI/DivX/Xvid)", "Window Media Player(WMV/ASF/ZUNE)", "DVD/VCD/SVCD",
    "iPod/iPhone/AppleTV/iPad",    "MP4 Player",                        "Flash Player",
    "QuickTime Player",            "PSP", "Cell Phone(BlackBerry/Gphone/Palm)"};
const Texts kFrameRates{"10.00", "15.00", "20.00", "23.97", "24.00", "25.00", "29.97", "30.00"};
const Texts kChannels{"Mono", "Stereo"};
const Texts kFrameSizes{" 80 X 60",  " 96 X 72",  "128 X 96",  "160 X 120", "176 X 120",
                        "176 X 144", "192 X 144", "240 X 180", "320 X 200", "320 X 240",
                        "352 X 240", "352 X 288", "480 X 480", "480 X 576", "512 X 384",
                        "640 X 480", "720 X 480", "720 X 576", "1280 X 720", "1920 X 1080"};
const Texts kVideoBitrates{"128", "192", "256",  "384",  "512",  "640",  "768",
                           "900", "1150", "1500", "2040", "2500", "6000", "9000"};
const Texts kAudioBitrates{"12.2", "32",  "48",  "56",  "64",  "80",  "96",  "112",
                           "128",  "160", "192", "224", "256", "320", "384", "576"};
const Texts kSampleRates{"8000", "11025", "22050", "24000", "44100", "48000"};
const Texts kAspects{"4:3", "1:1", "16:9"};

// The video and audio codec texts of one family. kCodecs holds one entry per family number 1 to 9,
// and the empty index 0 serves any number outside that range.
struct CodecTables {
    Texts video;
    Texts audio;
};
// Index 0 is "no family": both lists stay empty.
const std::array<CodecTables, 10> kCodecs{{
    {{}, {}},
    {{"xvid", "divx", "msmpeg4", "mjpeg"}, {"mp3", "mp2", "pcm_s16le", "pcm_s16be"}},
    {{"wmv2", "wmv1", "msmpeg4", "msmpeg4v2"}, {"wmav2", "wmav1"}},
    {{"pal-vcd", "ntsc-vcd", "pal-svcd", "ntsc-svcd", "pal-dvd", "ntsc-dvd"}, {"ac3", "mp2"}},
    {{"h264", "mpeg4"}, {"aac"}},
    {{"h264", "xvid", "mpeg4"}, {"aac", "mp3", "mp2"}},
    {{"swf", "flv"}, {"mp3"}},
    {{"xvid", "divx", "h264", "h263p"}, {"aac", "pcm_alaw", "pcm_s16le", "pcm_s16be"}},
    {{"h264", "mpeg4"}, {"aac"}},
    {{"mpeg4", "h263"}, {"aac", "amr_nb"}},
}};

struct ListSetting {
    OptionList list;
    const char* text;
};
using Settings = std::vector<ListSetting>;

constexpr OptionList kVideoCodec = OptionList::VideoCodec;
constexpr OptionList kAudioCodec = OptionList::AudioCodec;
constexpr OptionList kFrameRate = OptionList::FrameRate;
constexpr OptionList kFrameSize = OptionList::FrameSize;
constexpr OptionList kVideoBitrate = OptionList::VideoBitrate;
constexpr OptionList kAudioBitrate = OptionList::AudioBitrate;
constexpr OptionList kSampleRate = OptionList::SampleRate;

// Made on every family change before the family's own selections (the codec lists, just
// refilled, get their first entry; that and the slider are done in code).
const Settings kCommonDefaults{
    {OptionList::Aspect, "4:3"},  {kFrameRate, "23.97"},   {OptionList::Channels, "Stereo"},
    {kFrameSize, "352 X 240"},    {kVideoBitrate, "1150"}, {kAudioBitrate, "112"},
    {kSampleRate, "44100"}};

// Indexed by family number and applied by text after the common defaults, so a family's entries
// override them. Codec entries here only select a codec; no codec rule runs. Example: family 4
// picks mpeg4 with video bitrate 384 and audio bitrate 56, the same values mpeg4's rule sets.
const std::array<Settings, 10> kFamilyDefaults{{
    {},
    {{kFrameSize, "352 X 240"}, {kVideoCodec, "divx"}},
    {},
    {{kVideoCodec, "pal-dvd"}, {kVideoBitrate, "6000"}, {kFrameSize, "720 X 576"},
     {kAudioCodec, "ac3"}},
    {{kVideoCodec, "mpeg4"}, {kAudioCodec, "aac"}, {kVideoBitrate, "384"},
     {kAudioBitrate, "56"}},
    {{kVideoCodec, "mpeg4"}, {kFrameRate, "29.97"}, {kAudioBitrate, "112"},
     {kSampleRate, "44100"}, {kVideoBitrate, "256"}, {kFrameSize, "192 X 144"}},
    {{kSampleRate, "44100"}, {kFrameSize, "480 X 480"}},
    {},
    {{kVideoCodec, "mpeg4"}, {kVideoBitrate, "384"}, {kFrameRate, "29.97"},
     {kAudioBitrate, "56"}, {kSampleRate, "44100"}},
    {{kFrameSize, "192 X 144"}, {kVideoBitrate, "512"}, {kFrameRate, "15.00"},
     {kAudioBitrate, "56"}, {kSampleRate, "11025"}},
}};

// The first row whose family matches and whose codec is the selected one (or null: any other
// codec) decides; a family without a matching row changes nothing.
struct VideoCodecRule {
    int family;
    const char* codec;
    Settings settings;
};
// A row with a null codec follows its family's named rows and acts as the fallback. Example:
// family 1 with "xvid" skips the "divx" row, takes the null row and selects "352 X 240". Family 2
// has no rows, so its codecs change nothing.
const std::vector<VideoCodecRule> kVideoCodecRules{
    {1, "divx", {{kFrameSize, "480 X 480"}}},
    {1, nullptr, {{kFrameSize, "352 X 240"}}},
    {3, "pal-vcd", {{kVideoBitrate, "1150"}, {kFrameSize, "352 X 288"}, {kAudioCodec, "mp2"},
                    {kSampleRate, "24000"}}},
    {3, "ntsc-vcd", {{kVideoBitrate, "1150"}, {kFrameSize, "352 X 240"}, {kAudioCodec, "mp2"},
                     {kSampleRate, "24000"}}},
    {3, "pal-svcd", {{kVideoBitrate, "1500"}, {kFrameSize, "480 X 576"}, {kAudioCodec, "mp2"},
                     {kSampleRate, "24000"}}},
    {3, "ntsc-svcd", {{kVideoBitrate, "1500"}, {kFrameSize, "480 X 480"}, {kAudioCodec, "mp2"},
                      {kSampleRate, "24000"}}},
    {3, "pal-dvd", {{kVideoBitrate, "6000"}, {kFrameSize, "720 X 576"}, {kAudioCodec, "ac3"}}},
    {3, "ntsc-dvd", {{kVideoBitrate, "6000"}, {kFrameSize, "720 X 480"}, {kAudioCodec, "ac3"}}},
    {4, "h264", {{kVideoBitrate, "192"}, {kAudioBitrate, "64"}}},
    {4, "mpeg4", {{kVideoBitrate, "384"}, {kAudioBitrate, "56"}}},
    {5, "h264", {{kFrameRate, "29.97"}, {kAudioBitrate, "56"}, {kSampleRate, "44100"},
                 {kVideoBitrate, "256"}, {kFrameSize, "192 X 144"}}},
    {5, "xvid", {{kFrameRate, "29.97"}, {kAudioBitrate, "112"}, {kSampleRate, "24000"},
                 {kVideoBitrate, "900"}, {kFrameSize, "352 X 240"}}},
    {5, "mpeg4", {{kFrameRate, "29.97"}, {kAudioBitrate, "112"}, {kSampleRate, "44100"},
                  {kVideoBitrate, "256"}, {kFrameSize, "192 X 144"}}},
    {6, nullptr, {{kSampleRate, "44100"}}},
    {7, "h264", {{kFrameSize, "480 X 480"}}},
    {7, nullptr, {{kFrameSize, "352 X 240"}}},
    {8, "h264", {{kVideoBitrate, "384"}, {kFrameRate, "29.97"}, {kAudioBitrate, "56"},
                 {kSampleRate, "44100"}}},
    {8, "mpeg4", {{kVideoBitrate, "512"}, {kFrameRate, "29.97"}, {kAudioBitrate, "56"},
                  {kSampleRate, "22050"}}},
    {9, "mpeg4", {{kFrameSize, "192 X 144"}, {kVideoBitrate, "512"}, {kFrameRate, "15.00"},
                  {kAudioBitrate, "56"}, {kSampleRate, "11025"}}},
    {9, "h263", {{kFrameSize, "176 X 144"}, {kVideoBitrate, "512"}, {kFrameRate, "15.00"},
                 {kAudioBitrate, "80"}, {kSampleRate, "44100"}}},
};

// AMR-NB is narrow-band speech: one channel at 8000 Hz and 12.2 kbit/s, nothing else.
constexpr int kAmrFamily = 9;
// The position of "amr_nb" in family 9's audio codec list.
constexpr int kAmrAudioCodecIndex = 1;
const Settings kAmrSettings{
    {OptionList::Channels, "Mono"}, {kSampleRate, "8000"}, {kAudioBitrate, "12.2"}};
// The lists the AMR rule fixes and disables. ApplyFamilyDefaults and any non-AMR audio codec
// enable them again.
constexpr std::array<OptionList, 3> kAudioDetailLists{OptionList::Channels, kSampleRate,
                                                      kAudioBitrate};

// In the enum's order, read through Slot.
constexpr std::array<int, kOptionListCount> kControlIds{1025, 1018, 1019, 1020, 1021,
                                                        1056, 1024, 1022, 1023, 1094};

// The enum's value is the list's position in lists_ and in kControlIds, so the enum order and both
// tables must agree.
size_t Slot(OptionList list) { return static_cast<size_t>(list); }

}  // namespace

int ControlId(OptionList list) { return kControlIds[Slot(list)]; }

std::string VolumeLabelFor(int position) {
    char text[32];
    // An integer percentage of kVolumeUnity, truncated; a position equal to kVolumeUnity reads
    // "Vol:100%".
    std::snprintf(text, sizeof text, "Vol:%d%%", position * 100 / kVolumeUnity);
    return text;
}

const std::vector<std::string>& VideoCodecsOf(int family) {
    // Any number outside 1 to 9 gives the empty row 0.
    return kCodecs[family >= 1 && family <= 9 ? family : 0].video;
}

const std::vector<std::string>& AudioCodecsOf(int family) {
    return kCodecs[family >= 1 && family <= 9 ? family : 0].audio;
}

// The codec lists stay empty here; they are filled only when a family is set or restored.
OptionModel::OptionModel() : volumeLabel_(VolumeLabelFor(kVolumeUnity)) {
    Mutable(OptionList::Family).entries = kFamilies;
    Mutable(OptionList::FrameRate).entries = kFrameRates;
    Mutable(OptionList::Channels).entries = kChannels;
    Mutable(OptionList::FrameSize).entries = kFrameSizes;
    Mutable(OptionList::VideoBitrate).entries = kVideoBitrates;
    Mutable(OptionList::AudioBitrate).entries = kAudioBitrates;
    Mutable(OptionList::SampleRate).entries = kSampleRates;
    Mutable(OptionList::Aspect).entries = kAspects;
}

OptionListState& OptionModel::Mutable(OptionList list) { return lists_[Slot(list)]; }

const OptionListState& OptionModel::List(OptionList list) const { return lists_[Slot(list)]; }

std::string OptionModel::SelectedText(OptionList list) const {
    const OptionListState& state = List(list);
    // A negative or out-of-range selection gives empty text instead of failing.
    if (state.selected < 0 || state.selected >= static_cast<int>(state.entries.size())) return {};
    return state.entries[static_cast<size_t>(state.selected)];
}

void OptionModel::Select(OptionList list, int index) {
    OptionListState& state = Mutable(list);
    // An out-of-range index clears the selection to -1; the earlier selection is not kept.
    state.selected = index >= 0 && index < static_cast<int>(state.entries.size()) ? index : -1;
}

int OptionModel::IndexOf(OptionList list, const std::string& text) const {
    const Texts& entries = List(list).entries;
    auto found = std::find(entries.begin(), entries.end(), text);
    return found == entries.end() ? -1 : static_cast<int>(found - entries.begin());
}

// The rule tables name entries by text; every text they name is in its list.
void OptionModel::SelectText(OptionList list, const std::string& text) {
    // A text that is not in the list changes nothing and reports nothing.
    if (int index = IndexOf(list, text); index >= 0) Select(list, index);
}

void OptionModel::SetVolume(int position) {
    // Clamped to 0..kVolumeMaximum, and the label is rebuilt from the clamped value.
    volume_ = std::clamp(position, 0, kVolumeMaximum);
    volumeLabel_ = VolumeLabelFor(volume_);
}

void OptionModel::FillCodecLists() {
    // Replaces the entries and clears the selection to -1, but keeps the enabled flag as it was.
    Mutable(OptionList::VideoCodec) = {VideoCodecsOf(formatFamily_), -1,
                                       List(OptionList::VideoCodec).enabled};
    Mutable(OptionList::AudioCodec) = {AudioCodecsOf(formatFamily_), -1,
                                       List(OptionList::AudioCodec).enabled};
}

// A saved index that its list does not have (the first start's video codec 5 of a three-codec
// family, a hand-edited file, "-1" for a list left empty) takes the list's first entry: a list
// without a selection would hand an empty codec or size to the making, which then fails.
void OptionModel::SelectSaved(OptionList list, int index) {
    const int count = static_cast<int>(List(list).entries.size());
    // Example: a saved index of 5 on a three-entry list selects 0.
    Select(list, index >= 0 && index < count ? index : 0);
}

void OptionModel::Restore(const SlideShowOptions& saved) {
    // An out-of-range saved family falls back to kDefaultFamilyIndex.
    const int family = saved.outFmt >= 0 && saved.outFmt < static_cast<int>(kFamilies.size()) ? saved.outFmt : kDefaultFamilyIndex;
    Select(OptionList::Family, family);
    formatFamily_ = family + 1;
    // The codec lists must be refilled before their saved indexes are selected; otherwise
    // SelectSaved would measure the previous family's lists.
    FillCodecLists();
    // No defaults and no codec rule run here, so each saved selection stands as written, provided
    // it fits its list.
    SelectSaved(OptionList::VideoBitrate, saved.vbr);
    SelectSaved(OptionList::AudioBitrate, saved.abr);
    SelectSaved(OptionList::SampleRate, saved.asr);
    SelectSaved(OptionList::Aspect, saved.aspect);
    SetVolume(saved.vol);
    SelectSaved(OptionList::AudioCodec, saved.aCodec);
    SelectSaved(OptionList::VideoCodec, saved.vCodec);
    SelectSaved(OptionList::FrameRate, saved.vfr);
    SelectSaved(OptionList::Channels, saved.ach);
    SelectSaved(OptionList::FrameSize, saved.size);
}

void OptionModel::SetFamily(int index) {
    // An out-of-range index is ignored, leaving every list as it was.
    if (index < 0 || index >= static_cast<int>(kFamilies.size())) return;
    Select(OptionList::Family, index);
    formatFamily_ = index + 1;
    FillCodecLists();
    ApplyFamilyDefaults();
}

void OptionModel::ApplyFamilyDefaults() {
    // The common defaults come first so the family's own entries below can override them.
    for (const ListSetting& setting : kCommonDefaults) SelectText(setting.list, setting.text);
    SetVolume(kVolumeUnity);
    // The codec indexes are set directly, so no codec rule runs; the family defaults stand in for
    // the first codec's rule.
    Select(OptionList::AudioCodec, 0);
    Select(OptionList::VideoCodec, 0);
    // Re-enables lists that an AMR choice made earlier had left disabled.
    for (OptionList list : kAudioDetailLists) Mutable(list).enabled = true;
    for (const ListSetting& setting : kFamilyDefaults[static_cast<size_t>(formatFamily_)])
        SelectText(setting.list, setting.text);
}

void OptionModel::SetVideoCodecIndex(int index) {
    Select(OptionList::VideoCodec, index);
    ApplyVideoCodecRule();
}

void OptionModel::ApplyVideoCodecRule() {
    std::string codec = SelectedText(OptionList::VideoCodec);
    for (const VideoCodecRule& rule : kVideoCodecRules) {
        // Only the first row matching both family and codec applies; a family with no matching row
        // leaves every list unchanged.
        if (rule.family != formatFamily_) continue;
        if (rule.codec && codec != rule.codec) continue;
        for (const ListSetting& setting : rule.settings) SelectText(setting.list, setting.text);
        return;
    }
}

void OptionModel::SetAudioCodecIndex(int index) {
    Select(OptionList::AudioCodec, index);
    ApplyAudioCodecRule();
}

void OptionModel::ApplyAudioCodecRule() {
    bool amr = formatFamily_ == kAmrFamily &&
               SelectedIndex(OptionList::AudioCodec) == kAmrAudioCodecIndex;
    // Choosing any other audio codec enables the detail lists again.
    for (OptionList list : kAudioDetailLists) Mutable(list).enabled = !amr;
    if (amr) {
        for (const ListSetting& setting : kAmrSettings) SelectText(setting.list, setting.text);
        return;
    }
    // Restores stereo and reruns the video rule, which puts back the sample rate and audio bitrate
    // AMR forced. Example: family 9 with mpeg4 gets 11025 Hz and 56 again.
    SelectText(OptionList::Channels, "Stereo");
    ApplyVideoCodecRule();
}

SlideShowOptions OptionModel::Selections() const {
    // The values are positional, so their order must match the fields of SlideShowOptions; a list
    // with no selection comes through as -1.
    return {SelectedIndex(OptionList::Family),       SelectedIndex(OptionList::VideoCodec),
            SelectedIndex(OptionList::FrameRate),    SelectedIndex(OptionList::VideoBitrate),
            SelectedIndex(OptionList::FrameSize),    SelectedIndex(OptionList::Aspect),
            SelectedIndex(OptionList::AudioCodec),   SelectedIndex(OptionList::Channels),
            SelectedIndex(OptionList::AudioBitrate), SelectedIndex(OptionList::SampleRate),
            volume_};
}

}  // namespace velora
