// Opening an input of the conversion core: scripts (".avs") through our script engine, any
// other file through libavformat (its sound).
#pragma once

#include "core/avs/Clip.h"
#include "core/encode/EncodeSettings.h"
#include "core/encode/SoundSource.h"

#include <memory>
#include <string>

namespace vcore {

bool IsScriptPath(const std::string& path);

// The clip a script returns; the script's environment lives as long as the clip does.
ClipRef OpenScriptClip(const std::string& path);

struct EncodeInputs {
    ClipRef picture;                     // null: no script among the inputs
    std::unique_ptr<SoundSource> sound;  // null: nothing to hear
    std::string musicPath;               // the file the sound comes from, opened again to loop it
};

// The picture comes from the script; the sound from the first other input (the music), else
// from the script's own audio.
EncodeInputs OpenInputs(const EncodeSettings& settings);

}  // namespace vcore
