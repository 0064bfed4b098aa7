// The music as the show plays it: faded in at its start, looped when it is shorter than the
// show (each join a short equal-power cross-fade, so the seam makes no click), cut where the
// sound has to end and faded out so that it reaches silence exactly there.
//
// The end of the sound is not always known beforehand: without looping, music shorter than
// the show ends on its own. So the last fade-out's length of samples is always held back;
// when the sound ends, for whatever reason, the held samples are the ones faded out. A sound
// shorter than twice the fade-out fades over its second half.
#pragma once

#include "core/encode/SoundSource.h"

#include <functional>
#include <memory>

namespace vcore {

struct MusicShape {
    double fadeInSeconds = 0;   // 0: starts at full level
    double fadeOutSeconds = 0;  // 0: ends at full level
    bool loop = false;          // play the music again whenever it ends, up to lengthSeconds
    double lengthSeconds = -1;  // where the sound ends at the latest; < 0: where the music ends
};

// A fresh play of the music from its start; called for every loop.
using SoundOpener = std::function<std::unique_ptr<SoundSource>()>;

// Seconds of the cross-fade at each join of a looped music.
inline constexpr double kLoopCrossFadeSeconds = 0.1;

// Wraps first (the first play). reopen may be empty when the sound cannot be played again; the
// music then is not looped. Looping needs a length: without one it is ignored.
std::unique_ptr<SoundSource> ShapeMusic(std::unique_ptr<SoundSource> first, SoundOpener reopen, const MusicShape& shape);

}  // namespace vcore
