/*
 * Copies the selected index and text of nine option lists into the matching OptionChoice members
 * of MakeJobInputs, using a table that pairs each list with a pointer to the member it fills.
 */
#include "model/JobChoices.h"

namespace velora {

void TakeOptionChoices(const OptionModel& model, MakeJobInputs& inputs) {
    struct ChoiceField {
        OptionList list;
        // A pointer to member, so one loop can assign any of the choice fields through
        // inputs.*field.
        OptionChoice MakeJobInputs::*field;
    };
    static constexpr ChoiceField kFields[] = {
        {OptionList::VideoCodec, &MakeJobInputs::videoCodec},     {OptionList::AudioCodec, &MakeJobInputs::audioCodec},
        {OptionList::FrameRate, &MakeJobInputs::frameRate},       {OptionList::VideoBitrate, &MakeJobInputs::videoBitrate},
        {OptionList::FrameSize, &MakeJobInputs::frameSize},       {OptionList::Aspect, &MakeJobInputs::aspect},
        {OptionList::AudioBitrate, &MakeJobInputs::audioBitrate}, {OptionList::SampleRate, &MakeJobInputs::sampleRate},
        {OptionList::Channels, &MakeJobInputs::channels},
    };
    // A list with nothing selected passes on the index the model reports, and SelectedText gives
    // empty text for it.
    for (const ChoiceField& row : kFields) inputs.*row.field = {model.SelectedIndex(row.list), model.SelectedText(row.list)};
}

}  // namespace velora
