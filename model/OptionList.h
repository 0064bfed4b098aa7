// The window's ten drop-down lists by name, and one selection made by text. Shared by the
// family table (which names what each family selects) and the option model (which holds the
// lists).
#pragma once

#include <array>
#include <vector>

namespace velora {

enum class OptionList {
    Family,        // control 1025, "Output Format"
    VideoCodec,    // 1018, refilled per family
    AudioCodec,    // 1019, refilled per family
    FrameRate,     // 1020
    Channels,      // 1021, the make job's channel count is the index plus one
    FrameSize,     // 1056
    VideoBitrate,  // 1024
    AudioBitrate,  // 1022
    SampleRate,    // 1023
    Aspect,        // 1094
};
constexpr int kOptionListCount = 10;
constexpr std::array<OptionList, kOptionListCount> kAllOptionLists{
    OptionList::Family,    OptionList::VideoCodec,   OptionList::AudioCodec,
    OptionList::FrameRate, OptionList::Channels,     OptionList::FrameSize,
    OptionList::VideoBitrate, OptionList::AudioBitrate, OptionList::SampleRate,
    OptionList::Aspect};

// One list set to the entry with this exact text.
struct ListSetting {
    OptionList list;
    const char* text;
};
using ListSettings = std::vector<ListSetting>;

}  // namespace velora
