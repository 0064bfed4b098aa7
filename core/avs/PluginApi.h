// How functions reach the script language: the built-in filters and every plugin library
// register their functions the same way, with a name, a typed parameter signature and a body
// that receives the evaluated, already checked arguments.
//
// Signature notation (AviSynth's): one letter per parameter
//   c clip, i int, f float (an int is accepted and converted), s string, b bool, . any value;
//   a following '*' takes zero or more, '+' one or more arguments of that type (a list);
//   "[name]" before the letter makes the parameter optional and passable by name, e.g.
//   "c[width]i[height]i[mode]s" or "s[start]i[end]i[fps]f[pixel_type]s".
// Names are case-insensitive. Several functions may share a name with different signatures:
// the first one whose signature matches the call is used, later registrations first (a plugin
// overrides a built-in, a script function overrides both).
//
// A plugin is a shared library that exports
//   extern "C" VCORE_PLUGIN_EXPORT void VeloraPluginInit(vcore::FunctionRegistrar* registrar,
//                                                        vcore::ScriptEnvironment* env);
// LoadPlugin dlopens the library and calls it once; the library adds its functions there.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/avs/Clip.h"
#include "core/avs/Value.h"

namespace vcore {

class ScriptEnvironment;

// The arguments of one call: one slot per parameter of the signature, in signature order.
// Optional parameters that were not passed are undefined; a list parameter ('*', '+') holds its
// values in list(i) and its slot is undefined.
class Arguments {
public:
    Arguments() = default;
    Arguments(std::vector<Value> slots, std::vector<std::vector<Value>> lists)
        : slots_(std::move(slots)), lists_(std::move(lists)) { lists_.resize(slots_.size()); }

    size_t size() const { return slots_.size(); }
    const Value& operator[](size_t i) const { return slots_.at(i); }
    bool defined(size_t i) const { return i < slots_.size() && IsDefined(slots_[i]); }
    const std::vector<Value>& list(size_t i) const { return lists_.at(i); }

    // Typed access with the default used when the argument was not passed. The types have been
    // checked against the signature already; a mismatch here is a programming error and throws.
    ClipRef asClip(size_t i) const;  // nullptr when not passed
    int asInt(size_t i, int fallback) const;
    float asFloat(size_t i, float fallback) const;
    bool asBool(size_t i, bool fallback) const;
    std::string asString(size_t i, const std::string& fallback) const;

private:
    std::vector<Value> slots_;
    std::vector<std::vector<Value>> lists_;
};

// The body of a function. It throws vcore::Error with a message in the style
// "FunctionName: what is wrong"; the script engine adds the file, line and column.
using FunctionBody = std::function<Value(const Arguments& args, ScriptEnvironment& env)>;

class FunctionRegistrar {
public:
    virtual ~FunctionRegistrar() = default;
    virtual void addFunction(const std::string& name, const std::string& signature, FunctionBody body) = 0;
};

}  // namespace vcore

#define VCORE_PLUGIN_EXPORT __attribute__((visibility("default")))
#define VCORE_PLUGIN_ENTRY_NAME "VeloraPluginInit"

extern "C" {
typedef void (*VeloraPluginInitFunction)(vcore::FunctionRegistrar* registrar, vcore::ScriptEnvironment* env);
}
