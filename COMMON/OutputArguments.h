// The last part of the final encode's parameter text: "-y" and the output file, whose name is
// the output number and the family's extension. Completes the job's outputPath in place.
#pragma once

#include <string>

#include "model/MakeJob.h"

namespace velora {

// Appends " -y " and the quoted output file; appends the number and the extension to
// job.outputPath. For Flash writes the web page first. Returns 0 when the family has no
// output file (family outside 1..9, Flash variant other than 0 or 1) or the page cannot be
// written; outputPath then carries the number without an extension.
int AppendOutputArguments(std::string& arguments, MakeJob& job, int outputNumber, const std::string& programFolder);

}  // namespace velora
