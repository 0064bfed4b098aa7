// The argument side of the family table (model/Families.h): which codec and container
// arguments a family writes onto the conversion core's command line, and the extension of its
// output file. Keyed by the family's argument style and named variants.
#pragma once

#include <string>

#include "model/Families.h"
#include "model/MakeJob.h"

namespace velora {

// Appends the family's codec arguments. Returns 0 (appending nothing) when formatFamily is
// not one of the nine families.
int AppendFamilyCodecArguments(std::string& arguments, const MakeJob& job);

// The output file's extension (".avi", ...; empty for a variant the family has no container
// for), or null when the family cannot be made: a family outside 1..9, a Flash variant other
// than swf or flv.
const char* OutputExtension(const MakeJob& job);

}  // namespace velora
