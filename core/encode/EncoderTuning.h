// The classic tuning words (-mbd, -flags +mv4, -partitions, -me umh, -coder, -subq ...) set on
// the encoder that was chosen: each word goes to today's option of that encoder where one
// exists; a word without an equivalent is ignored and logged.
#pragma once

#include "core/encode/EncodeSettings.h"
#include "core/encode/OutputPlan.h"

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace vcore {

// Sets options on ctx (not yet opened); x264 words without an option of their own are joined
// into "x264-params".
void ApplyTuningWords(AVCodecContext* ctx, const std::vector<TuningWord>& words, const NoteSink& note);

}  // namespace vcore
