// The values of the script language: a small closed set, as AviSynth has it.
#pragma once

#include <string>
#include <variant>

#include "core/avs/Clip.h"

namespace vcore {

// std::monostate is "undefined" (an optional argument that was not passed, the value of an
// assignment). Floats are 32-bit, as in the classic script language, so that the arithmetic of
// the scripts (picture fitting, frame times) gives the same integers.
using Value = std::variant<std::monostate, ClipRef, int, float, std::string, bool>;

inline bool IsDefined(const Value& v) { return !std::holds_alternative<std::monostate>(v); }
inline bool IsClip(const Value& v) { return std::holds_alternative<ClipRef>(v); }
inline bool IsInt(const Value& v) { return std::holds_alternative<int>(v); }
inline bool IsFloat(const Value& v) { return std::holds_alternative<float>(v); }
inline bool IsNumber(const Value& v) { return IsInt(v) || IsFloat(v); }
inline bool IsString(const Value& v) { return std::holds_alternative<std::string>(v); }
inline bool IsBool(const Value& v) { return std::holds_alternative<bool>(v); }

// "clip", "int", "float", "string", "bool" or "undefined", for messages.
const char* TypeName(const Value& v);

// An int or a float as a float; throws vcore::Error for anything else.
float NumberAsFloat(const Value& v);

}  // namespace vcore
