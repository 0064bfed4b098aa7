// The nine output families: which codec and container arguments each writes onto the
// conversion core's command line, and the extension of its output file.
#pragma once

#include <string>

#include "model/MakeJob.h"

namespace velora {

constexpr int kFirstFamily = 1;
constexpr int kLastFamily = 9;
constexpr int kFlashFamily = 6;

// Appends the family's codec arguments. Returns 0 (appending nothing) when formatFamily is
// not one of the nine families.
int AppendFamilyCodecArguments(std::string& arguments, const MakeJob& job);

// The output file's extension (".avi", ...; empty for a variant the family has no container
// for), or null when the family cannot be made: a family outside 1..9, a Flash variant other
// than 0 or 1.
const char* OutputExtension(const MakeJob& job);

}  // namespace velora
