/*
 * Maps script values to type names and converts argument slots to C++ types. Each accessor returns
 * its fallback for an undefined slot and throws vcore::Error naming the actual type on a mismatch.
 */
#include "core/avs/Value.h"

#include "core/avs/PluginApi.h"

namespace vcore {

const char* TypeName(const Value& v) {
    // Indexed by the variant's alternative, so this order must match the order of the types in
    // Value.
    static const char* const names[] = {"undefined", "clip", "int", "float", "string", "bool"};
    return names[v.index()];
}

float NumberAsFloat(const Value& v) {
    if (IsInt(v)) return float(std::get<int>(v));
    if (IsFloat(v)) return std::get<float>(v);
    throw Error(std::string("expected a number, got ") + TypeName(v));
}

ClipRef Arguments::asClip(size_t i) const {
    if (!defined(i)) return nullptr;
    if (!IsClip(slots_[i])) throw Error(std::string("argument is not a clip but ") + TypeName(slots_[i]));
    return std::get<ClipRef>(slots_[i]);
}

int Arguments::asInt(size_t i, int fallback) const {
    if (!defined(i)) return fallback;
    if (IsInt(slots_[i])) return std::get<int>(slots_[i]);
    // A bool is accepted as 0 or 1 where an int is asked for.
    if (IsBool(slots_[i])) return std::get<bool>(slots_[i]) ? 1 : 0;
    throw Error(std::string("argument is not an int but ") + TypeName(slots_[i]));
}

float Arguments::asFloat(size_t i, float fallback) const {
    if (!defined(i)) return fallback;
    // Ints are accepted too and converted to float.
    return NumberAsFloat(slots_[i]);
}

bool Arguments::asBool(size_t i, bool fallback) const {
    if (!defined(i)) return fallback;
    if (!IsBool(slots_[i])) throw Error(std::string("argument is not a bool but ") + TypeName(slots_[i]));
    return std::get<bool>(slots_[i]);
}

std::string Arguments::asString(size_t i, const std::string& fallback) const {
    if (!defined(i)) return fallback;
    if (!IsString(slots_[i])) throw Error(std::string("argument is not a string but ") + TypeName(slots_[i]));
    return std::get<std::string>(slots_[i]);
}

}  // namespace vcore
