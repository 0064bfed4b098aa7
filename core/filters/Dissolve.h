// Dissolve's clip, for the filters built on it (the fades).
#pragma once

#include "core/avs/Clip.h"

namespace vcore {

// `first` then `second`, the last `overlap` frames of `first` blending into the first ones of
// `second`, and the sound cross-faded over the same stretch. Throws when the two clips cannot
// follow each other (size, format, rate, sound).
ClipRef DissolveClips(ClipRef first, ClipRef second, int overlap);

}  // namespace vcore
