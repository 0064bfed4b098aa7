// Functions on numbers, strings and clip properties.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/avs/Builtins.h"
#include "core/avs/ScriptEnvironment.h"

namespace vcore {

namespace {

// String(x, fmt) hands the user's format to sprintf with one double: accept only formats with
// exactly one floating-point conversion, so a stray %s cannot read garbage.
bool IsSafeFloatFormat(const std::string& fmt) {
    // Walks the format once, counting conversions. %% is a literal and is skipped. A conversion
    // whose letter, after the optional flags, width, precision and l, is not one of eEfFgGaA
    // rejects the whole format. So "%.2f s" passes, "%d" and "%f %f" fail, and "%%%5.1e" passes
    // with one conversion.
    int conversions = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%') continue;
        // A % at the very end leaves i at the size, so the checks below see an empty rest and
        // reject it.
        if (++i < fmt.size() && fmt[i] == '%') continue;
        i += std::strspn(fmt.c_str() + i, "-+ #0");
        i += std::strspn(fmt.c_str() + i, "0123456789");
        if (i < fmt.size() && fmt[i] == '.') i += 1 + std::strspn(fmt.c_str() + i + 1, "0123456789");
        if (i < fmt.size() && fmt[i] == 'l') ++i;
        if (i >= fmt.size() || !std::strchr("eEfFgGaA", fmt[i])) return false;
        ++conversions;
    }
    return conversions == 1;
}

// Measures with a null buffer first, then writes into a string of exactly that length. The size
// passed is one more, so snprintf's terminator lands on the string's own terminating slot. With
// "%.2f" and 3.14159, n is 4 and the result is "3.14"; a negative n gives an empty string.
std::string Format(const char* fmt, double d) {
    int n = std::snprintf(nullptr, 0, fmt, d);
    std::string out(size_t(std::max(n, 0)), '\0');
    std::snprintf(out.data(), out.size() + 1, fmt, d);
    return out;
}

// Strings pass through unchanged and bools become true or false. Only ints and floats take the
// optional format; without one, an int prints in decimal and a float uses %lf, so 2.5 gives
// 2.500000.
Value String(const Arguments& a, ScriptEnvironment&) {
    const Value& v = a[0];
    if (IsString(v)) return v;
    if (IsBool(v)) return std::string(std::get<bool>(v) ? "true" : "false");
    if (!IsNumber(v)) throw Error(std::string("String: cannot convert a ") + TypeName(v) + " to a string");
    if (a.defined(1)) {
        std::string fmt = a.asString(1, "");
        if (!IsSafeFloatFormat(fmt)) throw Error("String: the format \"" + fmt + "\" needs exactly one floating-point conversion");
        return Format(fmt.c_str(), double(NumberAsFloat(v)));
    }
    if (IsInt(v)) return std::to_string(std::get<int>(v));
    return Format("%lf", double(std::get<float>(v)));
}

// Clamps to the int range before converting, because converting an out-of-range float to int is
// undefined. The comparisons are negated so that NaN falls into the first branch and gives
// INT32_MIN. 3e9 gives INT32_MAX and -2.7 gives -2.
int Truncated(float f) {
    if (!(f > -2147483648.0f)) return INT32_MIN;
    if (!(f < 2147483648.0f)) return INT32_MAX;
    return int(f);
}

const VideoInfo& Info(const Arguments& a) { return a.asClip(0)->info(); }

using Body = Value (*)(const Arguments&, ScriptEnvironment&);
struct Row {
    const char* name;
    const char* signature;
    Body body;
};

// One row per overload: Int and Abs appear twice, with signatures f and i. Round is floor(x +
// 0.5), so 2.5 gives 3 and -2.5 gives -2. Chr keeps the low 8 bits, and the audio queries give 0
// for a clip without audio.
const Row kScalarFunctions[] = {
    {"String", ".[]s", String},
    {"Int", "f", [](const Arguments& a, ScriptEnvironment&) -> Value { return Truncated(a.asFloat(0, 0)); }},
    {"Int", "i", [](const Arguments& a, ScriptEnvironment&) -> Value { return a[0]; }},
    {"Float", "f", [](const Arguments& a, ScriptEnvironment&) -> Value { return a.asFloat(0, 0); }},
    {"Abs", "f", [](const Arguments& a, ScriptEnvironment&) -> Value { return std::fabs(a.asFloat(0, 0)); }},
    {"Abs", "i", [](const Arguments& a, ScriptEnvironment&) -> Value {
         int v = a.asInt(0, 0);
         // Negates in unsigned arithmetic so it wraps rather than overflowing: -5 gives 5.
         return v < 0 ? int(0u - uint32_t(v)) : v;
     }},
    {"Round", "f", [](const Arguments& a, ScriptEnvironment&) -> Value { return Truncated(std::floor(a.asFloat(0, 0) + 0.5f)); }},
    {"Floor", "f", [](const Arguments& a, ScriptEnvironment&) -> Value { return Truncated(std::floor(a.asFloat(0, 0))); }},
    {"Ceil", "f", [](const Arguments& a, ScriptEnvironment&) -> Value { return Truncated(std::ceil(a.asFloat(0, 0))); }},
    {"Chr", "i", [](const Arguments& a, ScriptEnvironment&) -> Value { return std::string(1, char(a.asInt(0, 0) & 0xff)); }},
    {"Nop", "", [](const Arguments&, ScriptEnvironment&) -> Value { return 0; }},
    {"Width", "c", [](const Arguments& a, ScriptEnvironment&) -> Value { return Info(a).width; }},
    {"Height", "c", [](const Arguments& a, ScriptEnvironment&) -> Value { return Info(a).height; }},
    {"FrameCount", "c", [](const Arguments& a, ScriptEnvironment&) -> Value { return Info(a).numFrames; }},
    {"FrameRate", "c", [](const Arguments& a, ScriptEnvironment&) -> Value { return float(Info(a).fps()); }},
    {"AudioRate", "c", [](const Arguments& a, ScriptEnvironment&) -> Value { return Info(a).hasAudio() ? Info(a).audioRate : 0; }},
    {"AudioChannels", "c", [](const Arguments& a, ScriptEnvironment&) -> Value { return Info(a).hasAudio() ? Info(a).channels : 0; }},
    {"AudioLengthF", "c", [](const Arguments& a, ScriptEnvironment&) -> Value {
         // A 32-bit float holds sample counts exactly only up to 2^24, so longer audio comes back
         // rounded.
         return Info(a).hasAudio() ? float(Info(a).numAudioSamples) : 0.0f;
     }},
    {"AudioLength", "c", [](const Arguments& a, ScriptEnvironment&) -> Value {
         // Counts above INT32_MAX are clamped to it rather than wrapped.
         return Info(a).hasAudio() ? int(std::min<int64_t>(Info(a).numAudioSamples, INT32_MAX)) : 0;
     }},
};

}  // namespace

void RegisterScalarFunctions(FunctionRegistrar& r) {
    for (const Row& row : kScalarFunctions) r.addFunction(row.name, row.signature, row.body);
}

}  // namespace vcore
