// All functions a script can call, with their parsed signatures, and the matching of a call's
// arguments against them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/avs/PluginApi.h"
#include "core/avs/Value.h"

namespace vcore {

struct Parameter {
    char type = '.';          // c i f s b .
    std::string name;         // lower case; empty for a positional-only parameter
    bool optional = false;
    char repeat = 0;          // 0, '*' or '+'
};

struct FunctionDefinition {
    std::string name;
    std::string signature;
    std::vector<Parameter> parameters;
    FunctionBody body;
};

// Parses "c[width]i[height]i" notation; throws vcore::Error on a malformed signature.
std::vector<Parameter> ParseSignature(const std::string& signature);

class FunctionRegistry : public FunctionRegistrar {
public:
    void addFunction(const std::string& name, const std::string& signature, FunctionBody body) override;
    void addDefinition(std::shared_ptr<FunctionDefinition> def);
    bool exists(const std::string& name) const;
    // The candidates for a name, the most recently registered first.
    const std::vector<std::shared_ptr<FunctionDefinition>>* candidates(const std::string& name) const;

private:
    std::map<std::string, std::vector<std::shared_ptr<FunctionDefinition>>> byName_;
};

// Matches positional and named arguments to a signature. Positional arguments fill the
// parameters in order, skipping those given by name; an undefined positional value leaves an
// optional parameter unset. Returns false when they do not fit.
bool MatchArguments(const FunctionDefinition& def, const std::vector<Value>& positional,
                    const std::vector<std::pair<std::string, Value>>& named, Arguments& out);

std::string ToLower(std::string s);

}  // namespace vcore
