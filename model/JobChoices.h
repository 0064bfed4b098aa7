// The option lists' selections as the job building reads them: the index and the text of each
// list's selected entry. One place for the window and the batch mode alike.
#pragma once

#include "model/BuildMakeJob.h"
#include "model/OptionModel.h"

namespace velora {

void TakeOptionChoices(const OptionModel& model, MakeJobInputs& inputs);

}  // namespace velora
