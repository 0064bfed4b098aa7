/*
 * Keeps every callable function under its lower-cased name and matches a call's arguments to a
 * definition's signature. ParseSignature turns type letters, each with an optional bracketed name
 * before it and an optional * or + after it, into Parameter records. addFunction stores the parsed
 * definition ahead of earlier ones with the same name. MatchArguments fills named parameters
 * first, then the others in order from the positional values, and produces Arguments only when
 * every value found a place.
 */
#include "core/avs/FunctionRegistry.h"

#include <algorithm>
#include <cctype>

namespace vcore {

std::string ToLower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Example: "c[width]i*" gives an unnamed required clip, then an optional int named "width" with
// repeat '*'; a bracketed name always makes the parameter optional, and an unclosed bracket, a
// missing type or an unknown letter throws.
std::vector<Parameter> ParseSignature(const std::string& signature) {
    static const std::string kTypes = "cifsb.";
    std::vector<Parameter> params;
    size_t i = 0;
    while (i < signature.size()) {
        Parameter p;
        if (signature[i] == '[') {
            size_t close = signature.find(']', i);
            if (close == std::string::npos) throw Error("bad function signature \"" + signature + "\"");
            p.name = ToLower(signature.substr(i + 1, close - i - 1));
            p.optional = true;
            i = close + 1;
        }
        if (i >= signature.size() || kTypes.find(signature[i]) == std::string::npos)
            throw Error("bad function signature \"" + signature + "\"");
        p.type = signature[i++];
        if (i < signature.size() && (signature[i] == '*' || signature[i] == '+')) p.repeat = signature[i++];
        params.push_back(p);
    }
    return params;
}

void FunctionRegistry::addFunction(const std::string& name, const std::string& signature, FunctionBody body) {
    auto def = std::make_shared<FunctionDefinition>();
    def->name = name;
    def->signature = signature;
    def->parameters = ParseSignature(signature);
    def->body = std::move(body);
    addDefinition(std::move(def));
}

void FunctionRegistry::addDefinition(std::shared_ptr<FunctionDefinition> def) {
    auto& list = byName_[ToLower(def->name)];
    // Newest first, so a later registration under the same name is tried before older ones.
    list.insert(list.begin(), std::move(def));
}

bool FunctionRegistry::exists(const std::string& name) const { return byName_.count(ToLower(name)) > 0; }

const std::vector<std::shared_ptr<FunctionDefinition>>* FunctionRegistry::candidates(const std::string& name) const {
    auto it = byName_.find(ToLower(name));
    return it == byName_.end() ? nullptr : &it->second;
}

namespace {

// '.' accepts any value, and 'f' accepts ints as well as floats.
bool TypeFits(char type, const Value& v) {
    switch (type) {
    case 'c': return IsClip(v);
    case 'i': return IsInt(v);
    case 'f': return IsNumber(v);
    case 's': return IsString(v);
    case 'b': return IsBool(v);
    default: return true;
    }
}

// An int passed for a float parameter becomes a float on entry.
Value Converted(char type, const Value& v) {
    if (type == 'f' && IsInt(v)) return float(std::get<int>(v));
    return v;
}

}  // namespace

bool MatchArguments(const FunctionDefinition& def, const std::vector<Value>& positional,
                    const std::vector<std::pair<std::string, Value>>& named, Arguments& out) {
    const auto& params = def.parameters;
    std::vector<Value> slots(params.size());
    std::vector<std::vector<Value>> lists(params.size());
    std::vector<bool> byName(params.size(), false);

    // Named pass: an unknown name or the same name given twice fails the match.
    for (const auto& [argName, value] : named) {
        std::string lower = ToLower(argName);
        auto it = std::find_if(params.begin(), params.end(), [&](const Parameter& p) { return p.name == lower; });
        if (it == params.end()) return false;
        size_t index = size_t(it - params.begin());
        if (byName[index]) return false;
        byName[index] = true;
        // An undefined named value still marks the parameter as given, so no positional value
        // fills it, but its slot stays unset.
        if (!IsDefined(value)) continue;
        if (!TypeFits(it->type, value)) return false;
        if (it->repeat) lists[index].push_back(Converted(it->type, value));
        else slots[index] = Converted(it->type, value);
    }

    size_t arg = 0;
    for (size_t p = 0; p < params.size(); ++p) {
        if (byName[p]) continue;
        const Parameter& param = params[p];
        // A repeating parameter takes consecutive positional values while they fit its type; '+'
        // needs at least one.
        if (param.repeat) {
            while (arg < positional.size() && TypeFits(param.type, positional[arg]))
                lists[p].push_back(Converted(param.type, positional[arg++]));
            if (param.repeat == '+' && lists[p].empty()) return false;
            continue;
        }
        if (arg < positional.size()) {
            const Value& v = positional[arg];
            // An undefined positional value uses up the argument and leaves the optional parameter
            // unset.
            if (!IsDefined(v) && param.optional) { ++arg; continue; }
            if (!TypeFits(param.type, v)) {
                // An optional clip in front (BlankClip's template) may simply be absent.
                if (param.optional && param.type == 'c') continue;
                return false;
            }
            slots[p] = Converted(param.type, v);
            ++arg;
        } else if (!param.optional) {
            return false;
        }
    }
    // Leftover positional values fail the match, as with Trim(1, 2, 3, 4, 5).
    if (arg != positional.size()) return false;
    out = Arguments(std::move(slots), std::move(lists));
    return true;
}

}  // namespace vcore
