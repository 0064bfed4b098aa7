// One whole run of the conversion core after its command line is read: plan the output,
// encode picture and sound side by side, and publish the file only when it is complete.
#pragma once

#include "core/encode/EncodeSettings.h"
#include "core/encode/OutputPlan.h"
#include "core/encode/ScriptInput.h"

namespace vcore {

// Throws vcore::Error; the output file then does not exist (an earlier one of that name is
// left as it was).
void RunEncode(const EncodeSettings& settings, EncodeInputs& inputs, const NoteSink& note);

}  // namespace vcore
