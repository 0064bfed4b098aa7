// The window's output options as plain data: every drop-down list (entries, selected index,
// enabled flag), the output family, the volume slider and its label, and the rules that keep
// a user's choices consistent (a DVD target with a DVD frame size, AMR sound only in mono at
// 8000 Hz). The main window shows this model; the batch mode drives it without a window.
//
// Two kinds of calls:
//  - user actions (SetFamily, SetVideoCodecIndex, SetAudioCodecIndex, SetVolume) select an entry
//    and then run the rules, exactly as the window does on a selection-change notification;
//  - Select/SetVolumePosition set a value from code and run no rule, like setting a selection
//    programmatically, which raises no notification.
//
// Typical use by a view:
//   OptionModel model;
//   model.Restore(savedOptions);             // start-up
//   model.SetFamily(comboIndex);             // user picked another output family
//   for (OptionList list : kAllOptionLists) Show(list, model.List(list));
//   label->setText(model.VolumeLabel());
#pragma once

#include "model/Families.h"
#include "model/OptionList.h"
#include "settings/Options.h"

#include <array>
#include <string>
#include <vector>

namespace velora {

// The dialog control id of each list, for the window that binds them.
int ControlId(OptionList list);

struct OptionListState {
    std::vector<std::string> entries;
    int selected = -1;     // -1: nothing selected
    bool enabled = true;
};

constexpr int kVolumeMaximum = 768;   // 300 %
constexpr int kVolumeUnity = 256;     // 100 %

// "Vol:%d%%" with position * 100 / 256, truncated toward zero.
std::string VolumeLabelFor(int position);

// The codec lists of a family (1..9); empty for any other number.
const std::vector<std::string>& VideoCodecsOf(int family);
const std::vector<std::string>& AudioCodecsOf(int family);

// The aspect a frame size is shown in unless the user picks one: "16:9" for the HD sizes,
// "4:3" for every other.
const char* AspectForFrameSize(const std::string& sizeText);

class OptionModel {
public:
    // Fixed lists filled, codec lists empty, nothing selected, family 0, volume 0.
    OptionModel();

    // Start-up: selects the saved family, fills its codec lists, selects every saved index
    // (an index outside its list selects the list's first entry; a family outside the nine
    // selects "MP4 Player") and the saved volume. No family default or codec rule runs, except
    // that values an output standard fixes (a disc target's) are shown and greyed from the
    // start. A saved aspect that differs from its size's own was picked by the user and stays.
    void Restore(const SlideShowOptions& saved);

    // The user picked output family list entry `index`: formatFamily = index + 1, codec lists
    // refilled, family defaults applied. An index outside the list is ignored.
    void SetFamily(int index);
    // The user picked a video codec entry: selected, then the video codec rule runs.
    void SetVideoCodecIndex(int index);
    // The user picked an audio codec entry: selected, then the audio codec rule runs.
    void SetAudioCodecIndex(int index);
    // The user released the volume slider at `position` (clamped to 0..768).
    void SetVolume(int position);
    // The user picked entry `index` of a list: the family and codec lists run their rules as
    // above; a frame size takes the aspect along (unless the user picked the aspect since the
    // last family change); an aspect picked by the user stays.
    void Pick(OptionList list, int index);

    // Set a selection from code, no rule runs; an index outside the list clears the selection.
    void Select(OptionList list, int index);
    void SetVolumePosition(int position) { SetVolume(position); }

    // The index of an entry by its exact text, or -1 (for callers that name options by text,
    // like the batch mode: model.SetVideoCodecIndex(model.IndexOf(OptionList::VideoCodec, "h263"))).
    int IndexOf(OptionList list, const std::string& text) const;

    // The codec list whose choice greys `list` (the audio codec for AMR sound, else the video
    // codec, as a disc target's); meaningful while the list is disabled.
    OptionList CodecThatFixes(OptionList list) const;

    const OptionListState& List(OptionList list) const;
    // The selected entry's text, or "" when nothing is selected.
    std::string SelectedText(OptionList list) const;
    int SelectedIndex(OptionList list) const { return List(list).selected; }
    bool IsEnabled(OptionList list) const { return List(list).enabled; }

    int FormatFamily() const { return formatFamily_; }   // 1..9, 0 before any family is set
    int Volume() const { return volume_; }
    const std::string& VolumeLabel() const { return volumeLabel_; }

    // The ten selected indexes and the volume, as the options file stores them.
    SlideShowOptions Selections() const;

private:
    OptionListState& Mutable(OptionList list);
    void FillCodecLists();
    void SelectText(OptionList list, const std::string& text);
    void SelectSaved(OptionList list, int index);
    void ApplyVideoCodecRule();
    void ApplyAudioCodecRule();
    void ApplyFamilyDefaults();
    void ApplySettings(const ListSettings& settings);
    void ApplyFixed(const ListSettings& fixed);
    void ApplyFixedOfVideoCodec();
    void AspectFollowsSize();
    const CodecRule* VideoCodecRule() const;

    std::array<OptionListState, kOptionListCount> lists_;
    int formatFamily_ = 0;
    int volume_ = 0;
    bool aspectPicked_ = false;
    std::string volumeLabel_;
};

}  // namespace velora
