// The state of one script evaluation: variables (global and the current call's locals), the
// registered functions, loaded plugins, the frame cache and the picture decode-ahead. Filters
// and plugins receive it in their bodies to call other functions or to read variables.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/avs/Clip.h"
#include "core/avs/FunctionRegistry.h"
#include "core/avs/PluginApi.h"
#include "core/avs/Value.h"

namespace vcore {

class FrameCache;
class DecodeAhead;
class Evaluator;

using NamedArgument = std::pair<std::string, Value>;

class ScriptEnvironment : public std::enable_shared_from_this<ScriptEnvironment> {
public:
    ScriptEnvironment();
    ~ScriptEnvironment();
    ScriptEnvironment(const ScriptEnvironment&) = delete;
    ScriptEnvironment& operator=(const ScriptEnvironment&) = delete;

    // Variables. Lookup is the current call's table, then the global one.
    bool getVariable(const std::string& name, Value& out) const;
    void setVariable(const std::string& name, Value value);        // current call's table
    void setGlobalVariable(const std::string& name, Value value);

    // Functions, built-in, plugin and script ones alike.
    FunctionRegistry& functions() { return functions_; }
    bool functionExists(const std::string& name) const { return functions_.exists(name); }
    // Calls a function as a script would, without prepending `last`. Throws vcore::Error
    // ("there is no function named", "Invalid arguments to function") on a mismatch.
    Value invoke(const std::string& name, const std::vector<Value>& args,
                 const std::vector<NamedArgument>& named = {});

    // Evaluates script text in the current scope (WriteFileStart, Eval) and returns its value.
    Value evaluateText(const std::string& text, const std::string& origin);
    // Runs a script file in the current scope, the current directory set to its folder (Import).
    Value runFile(const std::string& path);

    // dlopens a plugin library and lets it register its functions (LoadPlugin).
    void loadPlugin(const std::string& path);

    // Bytes of frames the cache may hold (SetMemoryMax works in MB).
    const std::shared_ptr<FrameCache>& frameCache() { return frameCache_; }
    // Pictures decoded ahead of the frame pass on worker threads (ImageSource registers here).
    const std::shared_ptr<DecodeAhead>& decodeAhead() { return decodeAhead_; }

    // The local variable table of one call; Import runs in the caller's.
    using VariableTable = std::map<std::string, Value>;
    struct ScopeGuard {
        ScopeGuard(ScriptEnvironment& env);  // a fresh table for a user function call
        ~ScopeGuard();
        ScriptEnvironment& env;
        ScopeGuard(const ScopeGuard&) = delete;
        ScopeGuard& operator=(const ScopeGuard&) = delete;
    };

    Evaluator& evaluator() { return *evaluator_; }

private:
    friend struct ScopeGuard;
    VariableTable globals_;
    std::vector<VariableTable> locals_;
    FunctionRegistry functions_;
    std::vector<std::string> loadedPlugins_;
    std::shared_ptr<FrameCache> frameCache_;
    std::shared_ptr<DecodeAhead> decodeAhead_;
    std::unique_ptr<Evaluator> evaluator_;
};

}  // namespace vcore
