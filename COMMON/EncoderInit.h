// What the window hands to the encoder control when it creates the encoder.
#pragma once

#include <cstdint>

#include "model/MakeJob.h"

namespace velora {

using ProgressCallback = void (*)(int32_t percent, void* user);

struct EncoderInit {
    int32_t useScriptSource;  // 1 when the options file's "Core" value is 1
    ProgressCallback progressCallback;  // must not be null
    void* callbackUser;       // the main dialog
    int32_t encoderKind;      // only 0, the conversion-core encoder, exists
    char programFolder[kPathField];  // ends in a separator
};

}  // namespace velora
