/*
 * Runs parsed scripts: statements in order, each expression evaluated into a Value, and calls
 * resolved by name through the environment's function registry. runSource parses a text, registers
 * its user functions, runs its statements and then frees them; user function bodies call back into
 * callUserFunction. A stack of call sites, pushed by invokeAt, lets an error name the calls it
 * passed through, and a depth counter raised by Nesting stops runaway recursion. Every clip a
 * function returns is wrapped in a CachedClip on the environment's frame cache.
 */
#include "core/avs/Evaluator.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <cstring>
#include <strings.h>

#include "core/avs/FrameCache.h"
#include "core/avs/Parser.h"
#include "core/avs/PluginApi.h"
#include "core/avs/ScriptEnvironment.h"

namespace vcore {

namespace {

// Levels of nesting: deep enough for any real script (an expression alone may nest 256 levels,
// a user function recurse a few hundred times), shallow enough to fail cleanly before the
// stack runs out, in a sanitizer build too.
constexpr int kMaxNesting = 1000;
// A deep recursion that fails would otherwise list every one of its call sites.
constexpr int kMaxCallSitesInMessage = 8;

// Integer arithmetic wraps as 32-bit unsigned arithmetic does instead of overflowing:
// WrappingAdd(INT_MAX, 1) gives INT_MIN.
int WrappingAdd(int a, int b) { return int(uint32_t(a) + uint32_t(b)); }
int WrappingSub(int a, int b) { return int(uint32_t(a) - uint32_t(b)); }
int WrappingMul(int a, int b) { return int(uint32_t(a) * uint32_t(b)); }

// Adds where a failing function, Import or Eval was called to its error. A deep recursion keeps
// its innermost call sites and its outermost one, the line in the user's script.
std::string WithCallSite(const std::string& message, const SourcePosition& at) {
    const std::string site = "(" + (at.file ? *at.file : std::string("script")) + ", line " + std::to_string(at.line) +
                             ", column " + std::to_string(at.column) + ")";
    // Below eight newlines the site is simply appended. After that, the previous last line (the
    // previous outermost site) is dropped and a single "..." line stands in for it, so the message
    // keeps its innermost lines and the newest outermost site.
    if (std::count(message.begin(), message.end(), '\n') < kMaxCallSitesInMessage) return message + "\n" + site;
    std::string kept = message.substr(0, message.rfind('\n'));
    if (!kept.ends_with("\n...")) kept += "\n...";
    return kept + "\n" + site;
}

int CompareNoCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()); }

}  // namespace

Evaluator::Nesting::Nesting(Evaluator& evaluator, const SourcePosition* pos) : evaluator_(evaluator) {
    // The limit is checked before the increment, so at most kMaxNesting levels are entered; with a
    // position the error carries the location, and without one a plain ScriptError is thrown.
    if (evaluator_.depth_ >= kMaxNesting) {
        std::string message = "Script error: recursion too deep (more than " + std::to_string(kMaxNesting) +
                              " nested calls, Import or Eval)";
        if (pos) evaluator_.fail(message, *pos);
        throw ScriptError(message);
    }
    ++evaluator_.depth_;
}

void Evaluator::fail(const std::string& message, const SourcePosition& pos) const {
    throw ScriptError(LocatedMessage(message, pos));
}

Value Evaluator::runSource(const std::string& source, const std::string& fileName) {
    // A copy: the nested run grows callSites_.
    const std::optional<SourcePosition> at = callSites_.empty() ? std::nullopt : std::optional(callSites_.back());
    // The Import or Eval that asked for this text is the innermost call site; a top-level run has
    // none, so its errors get no extra site.
    Nesting nesting(*this, at ? &*at : nullptr);
    try {
        auto script = std::make_unique<ParsedScript>(ParseScript(source, fileName));
        ParsedScript& parsed = *script;
        // The script is kept in scripts_ because registered function bodies hold raw pointers into
        // it and positions point to its file name.
        scripts_.push_back(std::move(script));
        registerFunctions(parsed);
        // The statements run once: their tree goes as soon as they have, and only the file
        // name (which positions point to) and the functions stay.
        struct FreeStatements { Block& block; ~FreeStatements() { Block().swap(block); } } freeStatements{parsed.statements};
        // FreeStatements empties the statements whether the run returns or throws, by swapping
        // them with a temporary Block.
        return runBlock(parsed.statements).value;
    } catch (const ScriptError& e) {
        // An error inside an imported file or evaluated text also names the Import or Eval.
        if (!at) throw;
        throw ScriptError(WithCallSite(e.what(), *at));
    }
}

void Evaluator::registerFunctions(const ParsedScript& script) {
    for (const auto& fn : script.functions) {
        auto def = std::make_shared<FunctionDefinition>();
        def->name = fn->name;
        for (const auto& p : fn->params) def->parameters.push_back(Parameter{p.type, ToLower(p.name), p.optional, 0});
        UserFunction* raw = fn.get();
        // The body captures a raw pointer to the parsed function, which stays valid while scripts_
        // holds its script; the environment passed in is ignored in favour of env_.
        def->body = [this, raw](const Arguments& args, ScriptEnvironment&) { return callUserFunction(*raw, args); };
        env_.functions().addDefinition(std::move(def));
    }
}

Value Evaluator::callUserFunction(const UserFunction& fn, const Arguments& args) {
    Nesting nesting(*this, callSites_.empty() ? nullptr : &callSites_.back());
    ScriptEnvironment::ScopeGuard scope(env_);
    // args[i] is set as the variable of parameter i.
    for (size_t i = 0; i < fn.params.size(); ++i) env_.setVariable(fn.params[i].name, args[i]);
    try {
        return runBlock(fn.body).value;
    } catch (const ScriptError& e) {
        // The error names where it happened inside the function; add where the function was called.
        if (callSites_.empty()) throw;
        throw ScriptError(WithCallSite(e.what(), callSites_.back()));
    }
}

Evaluator::BlockResult Evaluator::runBlock(const Block& block) {
    BlockResult result;
    for (size_t i = 0; i < block.size(); ++i) {
        const Stmt& s = *block[i];
        bool final = i + 1 == block.size();
        Value value;
        switch (s.kind) {
        case StmtKind::Assign: env_.setVariable(s.name, eval(*s.expr)); break;
        case StmtKind::GlobalAssign: env_.setGlobalVariable(s.name, eval(*s.expr)); break;
        case StmtKind::Return:
            result.value = eval(*s.expr);
            result.returned = true;
            return result;
        case StmtKind::Expression: value = eval(*s.expr); break;
        case StmtKind::Try: {
            BlockResult inner;
            // Any std::exception in the body, script error or core error alike, is caught; its
            // message becomes the catch variable before the handler runs, and a return in either
            // block ends this block too.
            try {
                inner = runBlock(s.body);
            } catch (const std::exception& e) {
                env_.setVariable(s.name, std::string(e.what()));
                inner = runBlock(s.handler);
            }
            if (inner.returned) return inner;
            value = inner.value;
            break;
        }
        }
        // The final statement's value, clip or not, is the block's value. An earlier statement
        // sets last only when its value is a clip, and assignments never do, since their value
        // stays empty.
        if (final) result.value = value;
        else if (IsClip(value)) env_.setVariable("last", value);
    }
    return result;
}

bool Evaluator::tryInvoke(const std::string& name, const std::vector<Value>& positional,
                          const std::vector<std::pair<std::string, Value>>& named, Value& result) {
    const auto* candidates = env_.functions().candidates(name);
    if (!candidates) return false;
    // Copy: a body may register functions (LoadPlugin, Import) and reallocate the list.
    auto defs = *candidates;
    for (const auto& def : defs) {
        Arguments args;
        // Definitions are tried in registry order, and the first whose parameters accept the
        // arguments wins.
        if (!MatchArguments(*def, positional, named, args)) continue;
        result = def->body(args, env_);
        // A clip that is already a CachedClip, such as a variable passed through, is not wrapped
        // again; a null clip is an error.
        if (IsClip(result)) {
            ClipRef& clip = std::get<ClipRef>(result);
            if (!clip) throw Error(def->name + ": returned no clip");
            if (!dynamic_cast<CachedClip*>(clip.get())) clip = std::make_shared<CachedClip>(clip, env_.frameCache());
        }
        return true;
    }
    return false;
}

Value Evaluator::invokeAt(const std::string& name, std::vector<Value> positional,
                          const std::vector<std::pair<std::string, Value>>& named, const SourcePosition& pos,
                          bool mayPrependLast) {
    Value result;
    bool found = false;
    callSites_.push_back(pos);
    // The site stays pushed while the function runs, so errors and nested Import or Eval can read
    // it; Pop removes it on every way out.
    struct Pop { std::vector<SourcePosition>& v; ~Pop() { v.pop_back(); } } pop{callSites_};
    try {
        found = tryInvoke(name, positional, named, result);
        Value last;
        // Only when no definition fits, and last holds a clip, is the call retried with last
        // first: "F(1)" becomes F(last, 1).
        if (!found && mayPrependLast && env_.getVariable("last", last) && IsClip(last)) {
            positional.insert(positional.begin(), last);
            found = tryInvoke(name, positional, named, result);
        }
    } catch (const ScriptError&) {
        throw;
    } catch (const std::exception& e) {
        fail(e.what(), pos);
    }
    if (!found) {
        // A name that exists but matched no definition gets a different message from an unknown
        // name.
        if (env_.functionExists(name)) fail("Script error: Invalid arguments to function \"" + name + "\"", pos);
        fail("Script error: there is no function named \"" + name + "\"", pos);
    }
    return result;
}

Value Evaluator::evalVariable(const Expr& e) {
    Value v;
    if (env_.getVariable(e.name, v)) return v;
    // A bare name that is not a variable calls the function with no arguments, and may retry with
    // last.
    if (env_.functionExists(e.name)) return invokeAt(e.name, {}, {}, e.pos, true);
    fail("I don't know what \"" + e.name + "\" means", e.pos);
}

Value Evaluator::evalCall(const Expr& e, const Value* target) {
    std::vector<Value> positional;
    std::vector<std::pair<std::string, Value>> named;
    // A method call puts its target first, so c.F(x) is F(c, x), and it never retries with last.
    if (target) positional.push_back(*target);
    for (const auto& arg : e.args) {
        Value v = eval(*arg.value);
        if (arg.name.empty()) positional.push_back(std::move(v));
        else named.emplace_back(arg.name, std::move(v));
    }
    return invokeAt(e.name, std::move(positional), named, e.pos, target == nullptr);
}

Value Evaluator::eval(const Expr& e) {
    // Literals return before Nesting, so they neither count toward depth nor pay for the guard.
    if (e.kind == ExprKind::Literal) return e.literal;
    Nesting nesting(*this, &e.pos);
    switch (e.kind) {
    case ExprKind::Literal: return e.literal;
    case ExprKind::Variable: return evalVariable(e);
    case ExprKind::Call: return evalCall(e, nullptr);
    case ExprKind::MethodCall: {
        Value target = eval(*e.a);
        return evalCall(e, &target);
    }
    case ExprKind::Unary: return evalUnary(e);
    case ExprKind::Binary: return evalBinary(e);
    case ExprKind::Conditional: {
        Value cond = eval(*e.a);
        if (!IsBool(cond)) fail("Evaluate: left of `?' must be boolean (true/false)", e.pos);
        return std::get<bool>(cond) ? eval(*e.b) : eval(*e.c);
    }
    }
    return {};
}

Value Evaluator::evalUnary(const Expr& e) {
    Value v = eval(*e.a);
    if (e.name == "!") {
        if (!IsBool(v)) fail("Evaluate: operand of `!' must be boolean (true/false)", e.pos);
        return !std::get<bool>(v);
    }
    // Negating INT_MIN wraps back to INT_MIN.
    if (IsInt(v)) return WrappingSub(0, std::get<int>(v));
    if (IsFloat(v)) return -std::get<float>(v);
    fail("Evaluate: unary minus can only be used with numbers", e.pos);
}

Value Evaluator::evalBinary(const Expr& e) {
    const std::string& op = e.name;
    if (op == "&&" || op == "||") {
        Value l = eval(*e.a);
        if (!IsBool(l)) fail("Evaluate: left operand of " + op + " must be boolean (true/false)", e.pos);
        // Short-circuit: || stops on true and && on false without evaluating the right side.
        if (std::get<bool>(l) == (op == "||")) return std::get<bool>(l);
        Value r = eval(*e.b);
        if (!IsBool(r)) fail("Evaluate: right operand of " + op + " must be boolean (true/false)", e.pos);
        return std::get<bool>(r);
    }
    Value l = eval(*e.a);
    Value r = eval(*e.b);
    // Two ints stay integer; a mix with a float goes through NumberAsFloat and yields a float.
    bool ints = IsInt(l) && IsInt(r);
    bool numbers = IsNumber(l) && IsNumber(r);

    if (op == "+" || op == "++") {
        if (IsClip(l) && IsClip(r))
            return invokeAt(op == "+" ? "UnalignedSplice" : "AlignedSplice", {l, r}, {}, e.pos, false);
        if (ints) return WrappingAdd(std::get<int>(l), std::get<int>(r));
        if (numbers) return NumberAsFloat(l) + NumberAsFloat(r);
        if (IsString(l) && IsString(r)) return std::get<std::string>(l) + std::get<std::string>(r);
        fail("Evaluate: operands of `" + op + "' must both be numbers, strings, or clips", e.pos);
    }
    if (op == "-" || op == "*" || op == "/" || op == "%") {
        if (!numbers) fail("Evaluate: operands of `" + op + "' must be numeric", e.pos);
        if (op == "%" && !ints) fail("Evaluate: operands of `%' must be integers", e.pos);
        if (ints) {
            int a = std::get<int>(l), b = std::get<int>(r);
            if (op == "-") return WrappingSub(a, b);
            if (op == "*") return WrappingMul(a, b);
            // Only integer division checks for zero; float division follows IEEE rules, so 1.0 / 0
            // gives infinity.
            if (b == 0) fail("Evaluate: division by zero", e.pos);
            // INT_MIN / -1 would overflow, so it gives INT_MIN, as wrapping would, and INT_MIN %
            // -1 gives 0.
            if (a == INT_MIN && b == -1) return op == "/" ? INT_MIN : 0;
            return op == "/" ? a / b : a % b;
        }
        float a = NumberAsFloat(l), b = NumberAsFloat(r);
        if (op == "-") return a - b;
        if (op == "*") return a * b;
        return a / b;
    }
    // Comparisons.
    if (op == "==" || op == "!=") {
        bool equal;
        // Strings compare ignoring case, so "abc" == "ABC" holds; two clips are equal only when
        // they are the same object.
        if (ints) equal = std::get<int>(l) == std::get<int>(r);
        else if (numbers) equal = NumberAsFloat(l) == NumberAsFloat(r);
        else if (IsString(l) && IsString(r)) equal = CompareNoCase(std::get<std::string>(l), std::get<std::string>(r)) == 0;
        else if (IsBool(l) && IsBool(r)) equal = std::get<bool>(l) == std::get<bool>(r);
        else if (IsClip(l) && IsClip(r)) equal = std::get<ClipRef>(l) == std::get<ClipRef>(r);
        else fail("Evaluate: operands of `==' and `!=' must be comparable", e.pos);
        return op == "==" ? equal : !equal;
    }
    int order;
    // order is -1, 0 or 1 for numbers, and strcasecmp's sign for strings.
    if (ints) order = std::get<int>(l) < std::get<int>(r) ? -1 : std::get<int>(l) > std::get<int>(r);
    else if (numbers) {
        float a = NumberAsFloat(l), b = NumberAsFloat(r);
        order = a < b ? -1 : a > b;
    } else if (IsString(l) && IsString(r)) {
        order = CompareNoCase(std::get<std::string>(l), std::get<std::string>(r));
    } else {
        fail("Evaluate: operands of ordering comparisons must be numeric or strings", e.pos);
    }
    if (op == "<") return order < 0;
    if (op == ">") return order > 0;
    if (op == "<=") return order <= 0;
    return order >= 0;
}

}  // namespace vcore
