// The parsed form of a script: expressions and statements, each with the position of the token
// that starts it, so that errors can name the file, line and column.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/avs/Lexer.h"
#include "core/avs/Value.h"

namespace vcore {

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

struct Argument {
    std::string name;  // empty for a positional argument
    ExprPtr value;
};

enum class ExprKind {
    Literal,      // value
    Variable,     // name: variable, else function, else function(last)
    Call,         // name(args); with `implicitLast` the call may be retried with last
    MethodCall,   // target.name(args)
    Unary,        // op operand
    Binary,       // op left right
    Conditional,  // cond ? a : b
};

struct Expr {
    ExprKind kind;
    SourcePosition pos;
    Value literal;
    std::string name;  // variable / function name, or operator
    std::vector<Argument> args;
    ExprPtr a, b, c;   // operands; `a` is the target of a method call
};

enum class StmtKind { Expression, Assign, GlobalAssign, Return, Try };

struct Stmt;
using Block = std::vector<std::unique_ptr<Stmt>>;

struct Stmt {
    StmtKind kind;
    SourcePosition pos;
    std::string name;  // assigned variable, or the catch variable of try
    ExprPtr expr;
    Block body, handler;  // try / catch
};

struct FunctionParam {
    char type = '.';
    std::string name;
    bool optional = false;
};

struct UserFunction {
    std::string name;
    std::vector<FunctionParam> params;
    Block body;
    SourcePosition pos;
};

// A parsed file. The file name is kept here since every position points into it.
struct ParsedScript {
    std::unique_ptr<std::string> fileName;
    Block statements;
    std::vector<std::shared_ptr<UserFunction>> functions;
};

}  // namespace vcore
