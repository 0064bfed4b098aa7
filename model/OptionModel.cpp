#include "model/OptionModel.h"

#include <algorithm>
#include <cstdio>

namespace velora {
namespace {

using Texts = std::vector<std::string>;

// The fixed lists. The options file stores indexes into them, so entries are only ever
// appended; the texts are the program's vocabulary and reach the converter as they stand.
const Texts kFrameRates{"10.00", "15.00", "20.00", "23.97", "24.00", "25.00", "29.97", "30.00"};
const Texts kChannels{"Mono", "Stereo"};
const Texts kFrameSizes{" 80 X 60",  " 96 X 72",  "128 X 96",  "160 X 120", "176 X 120",
                        "176 X 144", "192 X 144", "240 X 180", "320 X 200", "320 X 240",
                        "352 X 240", "352 X 288", "480 X 480", "480 X 576", "512 X 384",
                        "640 X 480", "720 X 480", "720 X 576", "1280 X 720", "1920 X 1080",
                        "3840 X 2160"};
const Texts kVideoBitrates{"128", "192", "256",  "384",  "512",  "640",  "768",
                           "900", "1150", "1500", "2040", "2500", "6000", "9000"};
// 448: a DVD's AC-3 sound.
const Texts kAudioBitrates{"12.2", "32",  "48",  "56",  "64",  "80",  "96",  "112", "128",
                           "160",  "192", "224", "256", "320", "384", "576", "448"};
const Texts kSampleRates{"8000", "11025", "22050", "24000", "44100", "48000"};
const Texts kAspects{"4:3", "1:1", "16:9"};

const Texts kNoCodecs;

// The sizes made for wide screens; every other size is a 4:3 picture.
const Texts kWideFrameSizes{"1280 X 720", "1920 X 1080", "3840 X 2160"};

constexpr std::array<OptionList, 3> kAudioDetailLists{OptionList::Channels, OptionList::SampleRate,
                                                      OptionList::AudioBitrate};

constexpr std::array<int, kOptionListCount> kControlIds{1025, 1018, 1019, 1020, 1021,
                                                        1056, 1024, 1022, 1023, 1094};

size_t Slot(OptionList list) { return static_cast<size_t>(list); }

}  // namespace

int ControlId(OptionList list) { return kControlIds[Slot(list)]; }

std::string VolumeLabelFor(int position) {
    char text[32];
    std::snprintf(text, sizeof text, "Vol:%d%%", position * 100 / kVolumeUnity);
    return text;
}

const std::vector<std::string>& VideoCodecsOf(int family) {
    const FamilyRow* row = FindFamily(family);
    return row ? row->videoCodecs : kNoCodecs;
}

const std::vector<std::string>& AudioCodecsOf(int family) {
    const FamilyRow* row = FindFamily(family);
    return row ? row->audioCodecs : kNoCodecs;
}

const char* AspectForFrameSize(const std::string& sizeText) {
    const bool wide = std::find(kWideFrameSizes.begin(), kWideFrameSizes.end(), sizeText) != kWideFrameSizes.end();
    return wide ? "16:9" : "4:3";
}

OptionModel::OptionModel() : volumeLabel_(VolumeLabelFor(kVolumeUnity)) {
    for (const FamilyRow& row : FamilyTable()) Mutable(OptionList::Family).entries.push_back(row.name);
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
    if (state.selected < 0 || state.selected >= static_cast<int>(state.entries.size())) return {};
    return state.entries[static_cast<size_t>(state.selected)];
}

void OptionModel::Select(OptionList list, int index) {
    OptionListState& state = Mutable(list);
    state.selected = index >= 0 && index < static_cast<int>(state.entries.size()) ? index : -1;
}

int OptionModel::IndexOf(OptionList list, const std::string& text) const {
    const Texts& entries = List(list).entries;
    auto found = std::find(entries.begin(), entries.end(), text);
    return found == entries.end() ? -1 : static_cast<int>(found - entries.begin());
}

// The rule tables name entries by text; every text they name is in its list.
void OptionModel::SelectText(OptionList list, const std::string& text) {
    if (int index = IndexOf(list, text); index >= 0) Select(list, index);
}

void OptionModel::SetVolume(int position) {
    volume_ = std::clamp(position, 0, kVolumeMaximum);
    volumeLabel_ = VolumeLabelFor(volume_);
}

void OptionModel::FillCodecLists() {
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
    Select(list, index >= 0 && index < count ? index : 0);
}

void OptionModel::Restore(const SlideShowOptions& saved) {
    const Family family = FamilyAtListIndex(saved.outFmt).value_or(kFirstStartFamily);
    Select(OptionList::Family, ListIndexOf(family));
    formatFamily_ = NumberOf(family);
    FillCodecLists();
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
    // A file written before the disc lists followed their target may hold other values.
    ApplyFixedOfVideoCodec();
    aspectPicked_ = SelectedText(OptionList::Aspect) != AspectForFrameSize(SelectedText(OptionList::FrameSize));
}

void OptionModel::SetFamily(int index) {
    const std::optional<Family> family = FamilyAtListIndex(index);
    if (!family) return;
    Select(OptionList::Family, index);
    formatFamily_ = NumberOf(*family);
    FillCodecLists();
    ApplyFamilyDefaults();
}

void OptionModel::ApplySettings(const ListSettings& settings) {
    for (const ListSetting& setting : settings) SelectText(setting.list, setting.text);
}

void OptionModel::ApplyFixed(const ListSettings& fixed) {
    for (const ListSetting& setting : fixed) {
        SelectText(setting.list, setting.text);
        Mutable(setting.list).enabled = false;
    }
}

void OptionModel::ApplyFamilyDefaults() {
    ApplySettings(CommonFamilyDefaults());
    SetVolume(kVolumeUnity);
    Select(OptionList::AudioCodec, 0);
    Select(OptionList::VideoCodec, 0);
    for (OptionList list : kFixableLists) Mutable(list).enabled = true;
    if (const FamilyRow* row = FindFamily(formatFamily_)) ApplySettings(row->defaults);
    ApplyFixedOfVideoCodec();
    aspectPicked_ = false;
}

const CodecRule* OptionModel::VideoCodecRule() const {
    const FamilyRow* row = FindFamily(formatFamily_);
    if (!row) return nullptr;
    const std::string codec = SelectedText(OptionList::VideoCodec);
    for (const CodecRule& rule : row->videoCodecRules)
        if (!rule.codec || codec == rule.codec) return &rule;
    return nullptr;
}

void OptionModel::ApplyFixedOfVideoCodec() {
    if (const CodecRule* rule = VideoCodecRule()) ApplyFixed(rule->fixed);
}

void OptionModel::SetVideoCodecIndex(int index) {
    Select(OptionList::VideoCodec, index);
    ApplyVideoCodecRule();
}

void OptionModel::ApplyVideoCodecRule() {
    const CodecRule* rule = VideoCodecRule();
    if (!rule) return;
    ApplySettings(rule->settings);
    ApplyFixed(rule->fixed);
    AspectFollowsSize();
}

void OptionModel::SetAudioCodecIndex(int index) {
    Select(OptionList::AudioCodec, index);
    ApplyAudioCodecRule();
}

void OptionModel::ApplyAudioCodecRule() {
    const FamilyRow* row = FindFamily(formatFamily_);
    const std::string codec = SelectedText(OptionList::AudioCodec);
    if (row)
        for (const CodecRule& rule : row->audioCodecRules)
            if (!rule.codec || codec == rule.codec) {
                ApplySettings(rule.settings);
                ApplyFixed(rule.fixed);
                return;
            }
    for (OptionList list : kAudioDetailLists) Mutable(list).enabled = true;
    SelectText(OptionList::Channels, "Stereo");
    ApplyVideoCodecRule();
}

OptionList OptionModel::CodecThatFixes(OptionList list) const {
    const FamilyRow* row = FindFamily(formatFamily_);
    if (!row) return OptionList::VideoCodec;
    const std::string codec = SelectedText(OptionList::AudioCodec);
    for (const CodecRule& rule : row->audioCodecRules)
        if (!rule.codec || codec == rule.codec)
            for (const ListSetting& setting : rule.fixed)
                if (setting.list == list) return OptionList::AudioCodec;
    return OptionList::VideoCodec;
}

void OptionModel::Pick(OptionList list, int index) {
    switch (list) {
        case OptionList::Family: SetFamily(index); return;
        case OptionList::VideoCodec: SetVideoCodecIndex(index); return;
        case OptionList::AudioCodec: SetAudioCodecIndex(index); return;
        case OptionList::Aspect:
            Select(list, index);
            aspectPicked_ = true;
            return;
        case OptionList::FrameSize:
            Select(list, index);
            AspectFollowsSize();
            return;
        default: Select(list, index);
    }
}

// A size made for wide screens shown at 4:3 would squeeze every picture; until the user picks
// an aspect, it follows the size.
void OptionModel::AspectFollowsSize() {
    if (aspectPicked_ || SelectedIndex(OptionList::FrameSize) < 0) return;
    SelectText(OptionList::Aspect, AspectForFrameSize(SelectedText(OptionList::FrameSize)));
}

SlideShowOptions OptionModel::Selections() const {
    return {SelectedIndex(OptionList::Family),       SelectedIndex(OptionList::VideoCodec),
            SelectedIndex(OptionList::FrameRate),    SelectedIndex(OptionList::VideoBitrate),
            SelectedIndex(OptionList::FrameSize),    SelectedIndex(OptionList::Aspect),
            SelectedIndex(OptionList::AudioCodec),   SelectedIndex(OptionList::Channels),
            SelectedIndex(OptionList::AudioBitrate), SelectedIndex(OptionList::SampleRate),
            volume_};
}

}  // namespace velora
