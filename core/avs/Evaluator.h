// Walks the parsed tree: statements with the implicit `last`, operators with AviSynth's rules,
// name lookup and calls, user functions with their own variable tables.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/avs/Ast.h"
#include "core/avs/Value.h"

namespace vcore {

class ScriptEnvironment;
class Arguments;

class Evaluator {
public:
    explicit Evaluator(ScriptEnvironment& env) : env_(env) {}

    // Parses the text, registers its functions and runs it in the current scope.
    Value runSource(const std::string& source, const std::string& fileName);

    // Calls a function by name with evaluated arguments; false when no signature fits.
    bool tryInvoke(const std::string& name, const std::vector<Value>& positional,
                   const std::vector<std::pair<std::string, Value>>& named, Value& result);

private:
    struct BlockResult {
        Value value;
        bool returned = false;
    };
    BlockResult runBlock(const Block& block);
    Value eval(const Expr& e);
    Value evalBinary(const Expr& e);
    Value evalUnary(const Expr& e);
    Value evalCall(const Expr& e, const Value* target);
    Value evalVariable(const Expr& e);
    Value callUserFunction(const UserFunction& fn, const Arguments& args);
    Value invokeAt(const std::string& name, std::vector<Value> positional,
                   const std::vector<std::pair<std::string, Value>>& named, const SourcePosition& pos,
                   bool mayPrependLast);
    void registerFunctions(const ParsedScript& script);
    [[noreturn]] void fail(const std::string& message, const SourcePosition& pos) const;

    // Every way the evaluator enters itself again (an operator or a call inside an expression,
    // a user function, Import, Eval) takes one level for as long as it runs; one limit for all
    // of them keeps any mix of them from overflowing the stack.
    class Nesting {
    public:
        Nesting(Evaluator& evaluator, const SourcePosition* pos);
        ~Nesting() { --evaluator_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Evaluator& evaluator_;
    };

    ScriptEnvironment& env_;
    std::vector<std::unique_ptr<ParsedScript>> scripts_;  // kept: functions and positions point into them
    std::vector<SourcePosition> callSites_;  // of the user functions being run
    int depth_ = 0;
};

}  // namespace vcore
