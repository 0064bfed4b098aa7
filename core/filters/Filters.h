// One registration function per built-in filter file; the table is the list of built-ins.
#pragma once

#include "core/avs/PluginApi.h"

namespace vcore {

// Each function adds one filter file's script functions to the registrar; RegisterFade alone adds
// nine: FadeIn, FadeOut and FadeIO, each with no suffix, 0 and 2.
void RegisterAnimate(FunctionRegistrar& r);
void RegisterAssumeFPS(FunctionRegistrar& r);
void RegisterAudioDub(FunctionRegistrar& r);
void RegisterBlankClip(FunctionRegistrar& r);
void RegisterConvertFormat(FunctionRegistrar& r);
void RegisterCrop(FunctionRegistrar& r);
void RegisterDissolve(FunctionRegistrar& r);
void RegisterFade(FunctionRegistrar& r);
void RegisterGetChannel(FunctionRegistrar& r);
void RegisterImageSource(FunctionRegistrar& r);
void RegisterImageWriter(FunctionRegistrar& r);
void RegisterLanczosResize(FunctionRegistrar& r);
void RegisterLayer(FunctionRegistrar& r);
void RegisterLoop(FunctionRegistrar& r);
void RegisterMergeChannels(FunctionRegistrar& r);
void RegisterOverlay(FunctionRegistrar& r);
void RegisterPanZoom(FunctionRegistrar& r);
void RegisterShowAlpha(FunctionRegistrar& r);
void RegisterSplice(FunctionRegistrar& r);
void RegisterSSRC(FunctionRegistrar& r);
void RegisterStack(FunctionRegistrar& r);
void RegisterTrim(FunctionRegistrar& r);
void RegisterWriteFileStart(FunctionRegistrar& r);

using FilterRegistration = void (*)(FunctionRegistrar&);

// Every registration declared above appears here exactly once, 23 in all, so calling each entry
// with one registrar registers every built-in.
inline constexpr FilterRegistration kBuiltinFilters[] = {
    RegisterAnimate,     RegisterAssumeFPS,   RegisterAudioDub,      RegisterBlankClip, RegisterConvertFormat,
    RegisterCrop,        RegisterDissolve,    RegisterFade,          RegisterGetChannel, RegisterImageSource,
    RegisterImageWriter, RegisterLanczosResize, RegisterLayer,       RegisterLoop,      RegisterMergeChannels,
    RegisterOverlay,     RegisterPanZoom,     RegisterShowAlpha,   RegisterSplice,        RegisterSSRC,      RegisterStack,
    RegisterTrim,        RegisterWriteFileStart,
};

}  // namespace vcore
