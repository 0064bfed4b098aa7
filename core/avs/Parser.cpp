/*
 * Builds a ParsedScript from the token list by recursive descent. block() reads statements until
 * the end or a closing brace, and statement() picks the statement form from the next few tokens.
 * The expression functions run from conditional() down to primary(), one per precedence level.
 * Function definitions found at any depth go to script_.functions rather than the statement list.
 * Parse functions that add a tree level take a Nesting guard on the shared depth_ counter, so
 * overly deep input throws a ScriptError before the stack runs out.
 */
#include "core/avs/Parser.h"

#include <map>

#include "core/avs/FunctionRegistry.h"

namespace vcore {

namespace {

// Type words accepted before a parameter name, mapped to the same letters the function signatures
// use; val and var both accept any value.
const std::map<std::string, char> kParamTypes = {
    {"clip", 'c'}, {"int", 'i'}, {"float", 'f'}, {"string", 's'}, {"bool", 'b'}, {"val", '.'}, {"var", '.'}};

// Scripts nest expressions a few levels deep. A limit keeps a damaged or hostile script from
// exhausting the stack here, in the evaluator and when its tree is freed.
constexpr int kMaxNesting = 256;

// Holds the tokens and a read index. tokens_ always ends with the End token from Tokenize, so
// cur(), ahead() and take() never need to read past it.
class Parser {
public:
    Parser(std::vector<Token> tokens, ParsedScript& script) : tokens_(std::move(tokens)), script_(script) {}

    void run() {
        script_.statements = block(false);
        if (!at(TokenKind::End)) fail("expected end of script");
    }

private:
    // Counts one more level of the expression tree for as long as the parse function that
    // took it runs; loops that chain operators count each link.
    class Nesting {
    public:
        // Records depth_ on entry and restores it on destruction, so the levels a parse function
        // added are released when it returns or throws.
        explicit Nesting(Parser& parser) : parser_(parser), saved_(parser.depth_) {}
        ~Nesting() { parser_.depth_ = saved_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        void deeper() {
            if (++parser_.depth_ > kMaxNesting) parser_.fail("expression nested too deeply");
        }

    private:
        Parser& parser_;
        int saved_;
    };

    const Token& cur() const { return tokens_[index_]; }
    // Clamped to the last token, so looking ahead near the end sees End rather than reading out of
    // range.
    const Token& ahead(size_t n) const { return tokens_[std::min(index_ + n, tokens_.size() - 1)]; }
    bool at(TokenKind k) const { return cur().kind == k; }
    bool atOp(const char* op) const { return cur().kind == TokenKind::Operator && cur().text == op; }
    bool atWord(const char* word) const { return at(TokenKind::Identifier) && ToLower(cur().text) == word; }
    // Never moves past the final End token.
    Token take() { return tokens_[index_ < tokens_.size() - 1 ? index_++ : index_]; }
    void skipNewlines() { while (at(TokenKind::Newline)) ++index_; }
    [[noreturn]] void fail(const std::string& what) const {
        throw ScriptError(LocatedMessage("Script error: " + what, cur().pos));
    }
    void expectOp(const char* op) {
        if (!atOp(op)) fail(std::string("expected \"") + op + "\"");
        ++index_;
    }
    std::string expectIdentifier() {
        if (!at(TokenKind::Identifier)) fail("expected a name");
        return take().text;
    }

    Block block(bool braced) {
        Block stmts;
        while (true) {
            skipNewlines();
            if (at(TokenKind::End) || (braced && atOp("}"))) break;
            // "function" counts as a definition only when a name follows. Definitions inside
            // braced blocks also go to the script-wide list.
            if (atWord("function") && ahead(1).kind == TokenKind::Identifier) {
                functionDefinition();
                continue;
            }
            stmts.push_back(statement());
        }
        return stmts;
    }

    Block bracedBlock() {
        Nesting nesting(*this);
        nesting.deeper();
        skipNewlines();
        expectOp("{");
        Block b = block(true);
        expectOp("}");
        return b;
    }

    void functionDefinition() {
        auto fn = std::make_shared<UserFunction>();
        fn->pos = cur().pos;
        ++index_;  // function
        fn->name = expectIdentifier();
        expectOp("(");
        skipNewlines();
        while (!atOp(")")) {
            FunctionParam p;
            // A type word is taken only when a name or string follows it, so "function f(clip)"
            // declares an untyped parameter named clip.
            if (at(TokenKind::Identifier) && kParamTypes.count(ToLower(cur().text)) &&
                (ahead(1).kind == TokenKind::Identifier || ahead(1).kind == TokenKind::String)) {
                p.type = kParamTypes.at(ToLower(take().text));
            }
            // A quoted name, as in int "width", makes the parameter optional.
            if (at(TokenKind::String)) {
                p.name = take().text;
                p.optional = true;
            } else {
                p.name = expectIdentifier();
            }
            fn->params.push_back(p);
            skipNewlines();
            if (atOp(",")) { ++index_; skipNewlines(); continue; }
            if (!atOp(")")) fail("expected \",\" or \")\" in the parameter list");
        }
        ++index_;
        fn->body = bracedBlock();
        script_.functions.push_back(fn);
    }

    std::unique_ptr<Stmt> statement() {
        auto s = std::make_unique<Stmt>();
        s->pos = cur().pos;
        // This needs three tokens, global, a name and =, so global is not treated as the keyword
        // anywhere else.
        if (atWord("global") && ahead(1).kind == TokenKind::Identifier && ahead(2).kind == TokenKind::Operator &&
            ahead(2).text == "=") {
            ++index_;
            s->kind = StmtKind::GlobalAssign;
            s->name = take().text;
            ++index_;
            s->expr = expression();
        } else if (atWord("return")) {
            ++index_;
            s->kind = StmtKind::Return;
            s->expr = expression();
        } else if (atWord("try") && (ahead(1).kind == TokenKind::Newline || (ahead(1).kind == TokenKind::Operator && ahead(1).text == "{"))) {
            ++index_;
            s->kind = StmtKind::Try;
            s->body = bracedBlock();
            skipNewlines();
            if (!atWord("catch")) fail("expected \"catch\"");
            ++index_;
            expectOp("(");
            s->name = expectIdentifier();
            expectOp(")");
            s->handler = bracedBlock();
        } else if (at(TokenKind::Identifier) && ahead(1).kind == TokenKind::Operator && ahead(1).text == "=") {
            s->kind = StmtKind::Assign;
            s->name = take().text;
            ++index_;
            s->expr = expression();
        } else {
            s->kind = StmtKind::Expression;
            s->expr = expression();
        }
        return s;
    }

    ExprPtr node(ExprKind kind, SourcePosition pos) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->pos = pos;
        return e;
    }
    ExprPtr binary(const std::string& op, ExprPtr l, ExprPtr r, SourcePosition pos) {
        auto e = node(ExprKind::Binary, pos);
        e->name = op;
        e->a = std::move(l);
        e->b = std::move(r);
        return e;
    }

    ExprPtr expression() { return conditional(); }

    // The operator is right-associative: a ? b : c ? d : e nests the second conditional in the
    // else branch. Line breaks are allowed after ? and around :, but not before ?.
    ExprPtr conditional() {
        Nesting nesting(*this);
        nesting.deeper();
        ExprPtr cond = logicalOr();
        if (!atOp("?")) return cond;
        SourcePosition pos = cur().pos;
        ++index_;
        skipNewlines();
        auto e = node(ExprKind::Conditional, pos);
        e->a = std::move(cond);
        e->b = conditional();
        skipNewlines();
        expectOp(":");
        skipNewlines();
        e->c = conditional();
        return e;
    }

    ExprPtr logicalOr() {
        Nesting nesting(*this);
        ExprPtr left = logicalAnd();
        while (atOp("||")) {
            // deeper() runs once per link, and depth_ is restored only when the function returns.
            // A chain with more than kMaxNesting || operands therefore fails even though the loop
            // does not recurse, because the tree it builds is that deep.
            nesting.deeper();
            SourcePosition pos = take().pos;
            left = binary("||", std::move(left), logicalAnd(), pos);
        }
        return left;
    }

    ExprPtr logicalAnd() {
        Nesting nesting(*this);
        ExprPtr left = comparison();
        while (atOp("&&")) {
            nesting.deeper();
            SourcePosition pos = take().pos;
            left = binary("&&", std::move(left), comparison(), pos);
        }
        return left;
    }

    static bool isComparison(const Token& t) {
        static const char* const ops[] = {"==", "!=", "<>", "<", ">", "<=", ">="};
        if (t.kind != TokenKind::Operator) return false;
        for (const char* op : ops) if (t.text == op) return true;
        return false;
    }

    // a < b < c means a < b && b < c; the middle operand is parsed once and evaluated twice.
    ExprPtr comparison() {
        ExprPtr left = addition(false);
        if (!isComparison(cur())) return left;
        ExprPtr result;
        ExprPtr first = std::move(left);
        std::vector<ExprPtr> operands;
        operands.push_back(std::move(first));
        std::vector<Token> ops;
        Nesting nesting(*this);
        while (isComparison(cur())) {
            nesting.deeper();
            ops.push_back(take());
            operands.push_back(addition(false));
        }
        // For a < b < c, operands is [a, b, c] and ops is [<, <]. Step 0 builds a < clone(b), and
        // step 1 builds clone(b) < c and joins it as (a < b) && (b < c). Interior operands are
        // cloned and their originals dropped, and <> is rewritten to !=.
        for (size_t i = 0; i < ops.size(); ++i) {
            std::string op = ops[i].text == "<>" ? "!=" : ops[i].text;
            ExprPtr l = i == 0 ? std::move(operands[0]) : clone(*operands[i]);
            ExprPtr r = i + 1 < ops.size() ? clone(*operands[i + 1]) : std::move(operands[i + 1]);
            ExprPtr cmp = binary(op, std::move(l), std::move(r), ops[i].pos);
            result = result ? binary("&&", std::move(result), std::move(cmp), ops[i].pos) : std::move(cmp);
        }
        return result;
    }

    // Makes a deep copy of a subtree, including call arguments, so that each comparison owns its
    // own operands.
    static ExprPtr clone(const Expr& e) {
        auto c = std::make_unique<Expr>();
        c->kind = e.kind;
        c->pos = e.pos;
        c->literal = e.literal;
        c->name = e.name;
        for (const auto& arg : e.args) c->args.push_back(Argument{arg.name, clone(*arg.value)});
        if (e.a) c->a = clone(*e.a);
        if (e.b) c->b = clone(*e.b);
        if (e.c) c->c = clone(*e.c);
        return c;
    }

    // Addition is right-recursive, as in AviSynth: a - b + c is a + ((-b) + c), and
    // a + b ++ c splices b and c first.
    ExprPtr addition(bool negateFirst) {
        ExprPtr left = multiplication(negateFirst);
        if (atOp("+") || atOp("-") || atOp("++")) {
            Nesting nesting(*this);
            nesting.deeper();
            Token op = take();
            // Subtraction becomes addition of a negated right side: 10 - 2 - 3 parses as 10 +
            // ((-2) + (-3)), giving 5. Only ++ keeps its own operator; + and - both become +.
            ExprPtr right = addition(op.text == "-");
            return binary(op.text == "++" ? "++" : "+", std::move(left), std::move(right), op.pos);
        }
        return left;
    }

    ExprPtr multiplication(bool negateFirst) {
        ExprPtr left = unary();
        // The negation wraps only the first factor, so a - b * c becomes a + ((-b) * c), which has
        // the same value.
        if (negateFirst) {
            auto neg = node(ExprKind::Unary, left->pos);
            neg->name.assign(1, '-');
            neg->a = std::move(left);
            left = std::move(neg);
        }
        Nesting nesting(*this);
        // Multiplicative operators are left-associative: 8 / 4 * 2 is (8 / 4) * 2.
        while (atOp("*") || atOp("/") || atOp("%")) {
            nesting.deeper();
            Token op = take();
            left = binary(op.text, std::move(left), unary(), op.pos);
        }
        return left;
    }

    ExprPtr unary() {
        Nesting nesting(*this);
        nesting.deeper();
        if (atOp("-") || atOp("!")) {
            Token op = take();
            auto e = node(ExprKind::Unary, op.pos);
            e->name = op.text;
            e->a = unary();
            return e;
        }
        // A unary plus produces no node.
        if (atOp("+")) {
            ++index_;
            return unary();
        }
        return postfix();
    }

    ExprPtr postfix() {
        ExprPtr e = primary();
        Nesting nesting(*this);
        // Method calls chain left to right, with the receiver becoming operand a. The parentheses
        // are optional, so c.Width is a method call with no arguments.
        while (atOp(".")) {
            nesting.deeper();
            ++index_;
            SourcePosition pos = cur().pos;
            auto call = node(ExprKind::MethodCall, pos);
            call->name = expectIdentifier();
            call->a = std::move(e);
            if (atOp("(")) call->args = arguments();
            e = std::move(call);
        }
        return e;
    }

    std::vector<Argument> arguments() {
        expectOp("(");
        std::vector<Argument> args;
        skipNewlines();
        while (!atOp(")")) {
            Argument arg;
            // An identifier followed by = becomes the argument's name here rather than an
            // assignment.
            if (at(TokenKind::Identifier) && ahead(1).kind == TokenKind::Operator && ahead(1).text == "=") {
                arg.name = take().text;
                ++index_;
            }
            arg.value = expression();
            args.push_back(std::move(arg));
            skipNewlines();
            if (atOp(",")) { ++index_; skipNewlines(); continue; }
            if (!atOp(")")) fail("expected \",\" or \")\" in the argument list");
        }
        ++index_;
        return args;
    }

    ExprPtr primary() {
        const Token& t = cur();
        switch (t.kind) {
        case TokenKind::Int: { auto e = node(ExprKind::Literal, t.pos); e->literal = t.intValue; ++index_; return e; }
        case TokenKind::Float: { auto e = node(ExprKind::Literal, t.pos); e->literal = t.floatValue; ++index_; return e; }
        case TokenKind::String: { auto e = node(ExprKind::Literal, t.pos); e->literal = t.text; ++index_; return e; }
        case TokenKind::Identifier: {
            SourcePosition pos = t.pos;
            std::string name = take().text;
            // An identifier directly followed by ( is a call; otherwise it is a variable
            // reference.
            if (atOp("(")) {
                auto e = node(ExprKind::Call, pos);
                e->name = name;
                e->args = arguments();
                return e;
            }
            auto e = node(ExprKind::Variable, pos);
            e->name = name;
            return e;
        }
        case TokenKind::Operator:
            // Line breaks are skipped on both sides of a parenthesised expression.
            if (t.text == "(") {
                ++index_;
                skipNewlines();
                ExprPtr e = expression();
                skipNewlines();
                expectOp(")");
                return e;
            }
            break;
        default: break;
        }
        // The message depends on what was found; fail never returns, so nothing follows.
        if (t.kind == TokenKind::End) fail("unexpected end of script");
        if (t.kind == TokenKind::Newline) fail("unexpected end of line");
        fail("syntax error at \"" + t.text + "\"");
    }

    std::vector<Token> tokens_;
    size_t index_ = 0;
    // The current nesting level, changed only through Nesting.
    int depth_ = 0;
    ParsedScript& script_;
};

}  // namespace

ParsedScript ParseScript(const std::string& source, const std::string& fileName) {
    ParsedScript script;
    // The file name lives in a unique_ptr so its address stays fixed when the ParsedScript is
    // returned by value; every token position points at it.
    script.fileName = std::make_unique<std::string>(fileName);
    Parser(Tokenize(source, script.fileName.get()), script).run();
    return script;
}

}  // namespace vcore
