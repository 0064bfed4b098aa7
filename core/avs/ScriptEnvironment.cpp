/*
 * Keeps the state of one script run: global variables, a stack of per-call local tables, the
 * function registry, the plugins already loaded, the frame cache, the decode-ahead and the
 * evaluator. The constructor seeds the boolean names and one base local table, then registers the
 * built-in functions. Variable names are stored lower-cased, so lookups ignore case. Script text
 * and files both go through the evaluator. A file runs with the current directory switched to its
 * folder until it returns or throws. Plugins register into the same registry through their entry
 * function.
 */
#include "core/avs/ScriptEnvironment.h"

#include <dlfcn.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "core/avs/Builtins.h"
#include "core/avs/DecodeAhead.h"
#include "core/avs/Evaluator.h"
#include "core/avs/FrameCache.h"

namespace vcore {

namespace {

// Frames kept for repeated requests. Small on purpose: the frame pass touches every frame once
// and the composition scripts repeat one still per segment.
constexpr size_t kDefaultCacheBytes = size_t(64) << 20;

// The current directory is the script's folder while it runs, so relative paths inside it
// (Import, ImageSource, LoadPlugin, plugin file names) are read from beside it.
class CurrentDirectoryGuard {
public:
    // Changes directory only when the current one could be read and a folder was given. Any error
    // leaves it where it was, and changed_ records whether the destructor must restore it.
    explicit CurrentDirectoryGuard(const std::filesystem::path& folder) {
        std::error_code ec;
        previous_ = std::filesystem::current_path(ec);
        if (!ec && !folder.empty()) {
            std::filesystem::current_path(folder, ec);
            changed_ = !ec;
        }
    }
    ~CurrentDirectoryGuard() {
        std::error_code ec;
        if (changed_) std::filesystem::current_path(previous_, ec);
    }
    CurrentDirectoryGuard(const CurrentDirectoryGuard&) = delete;
    CurrentDirectoryGuard& operator=(const CurrentDirectoryGuard&) = delete;

private:
    std::filesystem::path previous_;
    bool changed_ = false;
};

}  // namespace

ScriptEnvironment::ScriptEnvironment()
    : frameCache_(std::make_shared<FrameCache>(kDefaultCacheBytes)),
      decodeAhead_(std::make_shared<DecodeAhead>()),
      evaluator_(std::make_unique<Evaluator>(*this)) {
    globals_["true"] = true;
    globals_["false"] = false;
    globals_["yes"] = true;
    globals_["no"] = false;
    // This is the base local table. getVariable and setVariable use locals_.back(), so the stack
    // is never empty, and ScopeGuard only pushes above it.
    locals_.emplace_back();
    RegisterLanguageFunctions(functions_);
    RegisterScalarFunctions(functions_);
    RegisterBuiltinFilters(functions_);
}

// Plugin libraries stay loaded: their code is behind registered functions and clips that may
// outlive this environment.
ScriptEnvironment::~ScriptEnvironment() = default;

// Only the innermost call's table is searched before the globals, so a user function does not see
// its caller's locals.
bool ScriptEnvironment::getVariable(const std::string& name, Value& out) const {
    std::string key = ToLower(name);
    const VariableTable& local = locals_.back();
    if (auto it = local.find(key); it != local.end()) {
        out = it->second;
        return true;
    }
    if (auto it = globals_.find(key); it != globals_.end()) {
        out = it->second;
        return true;
    }
    return false;
}

void ScriptEnvironment::setVariable(const std::string& name, Value value) { locals_.back()[ToLower(name)] = std::move(value); }

void ScriptEnvironment::setGlobalVariable(const std::string& name, Value value) { globals_[ToLower(name)] = std::move(value); }

Value ScriptEnvironment::invoke(const std::string& name, const std::vector<Value>& args,
                                const std::vector<NamedArgument>& named) {
    Value result;
    if (evaluator_->tryInvoke(name, args, named, result)) return result;
    // If tryInvoke fails on a known name, no overload accepted these arguments.
    if (functionExists(name)) throw Error("Script error: Invalid arguments to function \"" + name + "\"");
    throw Error("Script error: there is no function named \"" + name + "\"");
}

Value ScriptEnvironment::evaluateText(const std::string& text, const std::string& origin) {
    return evaluator_->runSource(text, origin);
}

Value ScriptEnvironment::runFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("Import: couldn't open \"" + path + "\"");
    std::stringstream text;
    text << in.rdbuf();
    // The path is made absolute before the directory changes, against the current directory;
    // inside an Import that is the importing script's folder.
    std::filesystem::path absolute = std::filesystem::absolute(path);
    CurrentDirectoryGuard cd(absolute.parent_path());
    return evaluator_->runSource(text.str(), path);
}

void ScriptEnvironment::loadPlugin(const std::string& path) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::absolute(path), ec);
    // When canonicalising fails, the raw path is the key. A path that resolves to an already
    // loaded library returns at once.
    std::string key = ec ? path : canonical.string();
    for (const auto& loaded : loadedPlugins_)
        if (loaded == key) return;
    // RTLD_NOW resolves every symbol now, so a library with missing symbols fails here with
    // dlerror's reason rather than later.
    void* handle = dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        throw Error("LoadPlugin: unable to load \"" + path + "\"" + (why ? std::string(": ") + why : std::string()));
    }
    auto init = reinterpret_cast<VeloraPluginInitFunction>(dlsym(handle, VCORE_PLUGIN_ENTRY_NAME));
    if (!init) {
        dlclose(handle);
        throw Error("LoadPlugin: \"" + path + "\" is not a plugin (it has no " VCORE_PLUGIN_ENTRY_NAME ")");
    }
    // The plugin is recorded before init runs, so one whose init throws still counts as loaded and
    // is not opened again.
    loadedPlugins_.push_back(key);
    init(&functions_, this);
}

ScriptEnvironment::ScopeGuard::ScopeGuard(ScriptEnvironment& e) : env(e) { env.locals_.emplace_back(); }
ScriptEnvironment::ScopeGuard::~ScopeGuard() { env.locals_.pop_back(); }

}  // namespace vcore
