/*
 * Turns script text into a flat token list in one left-to-right pass. run() looks at the current
 * character and hands off to one scanner per token kind, and each scanner moves through advance()
 * so that line and column stay correct. Comments, blanks and line continuations produce no tokens,
 * and runs of line breaks become a single Newline token. The list always ends with an End token,
 * and malformed input throws a ScriptError located where the bad construct starts.
 */
#include "core/avs/Lexer.h"

#include <cctype>
#include <climits>
#include <cstdlib>

#include "core/avs/Clip.h"

namespace vcore {

std::string LocatedMessage(const std::string& message, const SourcePosition& pos) {
    std::string out = message;
    out.append("\n(").append(pos.file ? *pos.file : std::string("script"));
    out.append(", line ").append(std::to_string(pos.line));
    out.append(", column ").append(std::to_string(pos.column)).append(")");
    return out;
}

namespace {

// Longest operators first so that "++" is not read as two "+".
const char* const kOperators[] = {"++", "==", "!=", "<>", "<=", ">=", "&&", "||", "+", "-", "*", "/", "%",
                                  "<",  ">",  "!",  "?",  ":",  ".",  ",",  "(",  ")",  "{", "}", "=", "[", "]"};

class Lexer {
public:
    Lexer(const std::string& src, const std::string* file) : src_(src), file_(file) {}

    std::vector<Token> run() {
        while (pos_ < src_.size()) {
            char c = src_[pos_];
            if (c == ' ' || c == '\t' || c == '\r') { advance(); continue; }
            if (c == '#') { skipToLineEnd(); continue; }
            if (c == '/' && peek(1) == '*') { skipBlockComment(); continue; }
            if (c == '[' && peek(1) == '*') { skipNestedComment(); continue; }
            // A backslash followed only by blanks or a # comment joins this line to the next: the
            // rest of the line and its newline are consumed, so no Newline token appears. A
            // backslash anywhere else reaches op() and fails as an unexpected character.
            if (c == '\\' && restOfLineBlank(pos_ + 1)) { skipToLineEnd(); advance(); continue; }
            if (c == '\n') { newline(); continue; }
            if (c == '"') { string(); continue; }
            // A leading dot starts a number only before a digit, so ".5" is a float while
            // "c.Width" keeps its dot as the method-call operator.
            if (std::isdigit((unsigned char)c) || (c == '.' && std::isdigit((unsigned char)peek(1)))) { number(); continue; }
            if (c == '$') { hexNumber(); continue; }
            if (std::isalpha((unsigned char)c) || c == '_') {
                // __END__ stops lexing and everything after it is ignored, but the End token is
                // still appended below.
                if (identifier()) break;  // __END__
                continue;
            }
            op();
        }
        Token end;
        end.kind = TokenKind::End;
        end.pos = here();
        tokens_.push_back(end);
        return std::move(tokens_);
    }

private:
    char peek(size_t ahead) const { return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0'; }
    void advance() {
        // Every move goes through here so that line_ and lineStart_ follow the newlines; here()
        // derives the 1-based column from lineStart_.
        if (src_[pos_] == '\n') { ++line_; lineStart_ = pos_ + 1; }
        ++pos_;
    }
    SourcePosition here() const { return SourcePosition{file_, line_, int(pos_ - lineStart_) + 1}; }
    [[noreturn]] void fail(const std::string& message, SourcePosition at) const {
        throw ScriptError(LocatedMessage("Script error: " + message, at));
    }
    bool restOfLineBlank(size_t from) const {
        for (size_t i = from; i < src_.size() && src_[i] != '\n'; ++i) {
            if (src_[i] == '#') return true;
            if (src_[i] != ' ' && src_[i] != '\t' && src_[i] != '\r') return false;
        }
        return true;
    }
    void skipToLineEnd() {
        while (pos_ < src_.size() && src_[pos_] != '\n') advance();
    }
    void skipBlockComment() {
        SourcePosition start = here();
        advance(); advance();
        while (pos_ < src_.size() && !(src_[pos_] == '*' && peek(1) == '/')) advance();
        if (pos_ >= src_.size()) fail("unterminated /* comment", start);
        advance(); advance();
    }
    void skipNestedComment() {
        SourcePosition start = here();
        // Each "[*" raises depth and each "*]" lowers it, so "[* a [* b *] c *]" ends only at the
        // last "*]"; the first pass always consumes the opening "[*".
        int depth = 0;
        do {
            if (pos_ >= src_.size()) fail("unterminated [* comment", start);
            if (src_[pos_] == '[' && peek(1) == '*') { ++depth; advance(); advance(); }
            else if (src_[pos_] == '*' && peek(1) == ']') { --depth; advance(); advance(); }
            else advance();
        } while (depth > 0);
    }
    // A newline ends a statement unless the next non-blank line starts with '\' or '{'.
    void newline() {
        SourcePosition at = here();
        advance();
        // Looks past blanks on the next line. A leading backslash continues the statement and is
        // consumed with the blanks, and a leading { suppresses the Newline token so a block may
        // open on the line after its header.
        size_t look = pos_;
        while (look < src_.size() && (src_[look] == ' ' || src_[look] == '\t' || src_[look] == '\r')) ++look;
        if (look < src_.size() && src_[look] == '\\') {
            while (pos_ <= look) advance();
            return;
        }
        if (look < src_.size() && src_[look] == '{') return;
        // Blank and comment-only lines would otherwise leave runs of Newline tokens; only the
        // first is kept.
        if (!tokens_.empty() && tokens_.back().kind == TokenKind::Newline) return;
        Token t;
        t.kind = TokenKind::Newline;
        t.pos = at;
        tokens_.push_back(t);
    }
    void string() {
        Token t;
        t.kind = TokenKind::String;
        t.pos = here();
        // Triple quotes let a string contain single double-quote characters. Neither form
        // processes escapes: the token text is the raw contents between the delimiters.
        bool triple = peek(1) == '"' && peek(2) == '"';
        size_t skip = triple ? 3 : 1;
        for (size_t i = 0; i < skip; ++i) advance();
        size_t begin = pos_;
        while (true) {
            if (pos_ >= src_.size()) fail("unterminated string", t.pos);
            if (triple ? (src_[pos_] == '"' && peek(1) == '"' && peek(2) == '"') : src_[pos_] == '"') break;
            advance();
        }
        t.text = src_.substr(begin, pos_ - begin);
        for (size_t i = 0; i < skip; ++i) advance();
        tokens_.push_back(std::move(t));
    }
    void number() {
        Token t;
        t.pos = here();
        size_t begin = pos_;
        bool isFloat = false;
        while (pos_ < src_.size() && (std::isdigit((unsigned char)src_[pos_]) || src_[pos_] == '.')) {
            if (src_[pos_] == '.') {
                // A second dot ends the number, so "1.2.3" gives the float 1.2 and leaves ".3" to
                // be scanned as another number.
                if (isFloat) break;
                isFloat = true;
            }
            advance();
        }
        t.text = src_.substr(begin, pos_ - begin);
        if (!isFloat) {
            long long v = std::strtoll(t.text.c_str(), nullptr, 10);
            // Digit strings above INT_MAX become floats, e.g. 3000000000 is read as 3e9; the
            // length check also sends very long digit strings to the float path.
            if (v <= INT_MAX && t.text.size() < 19) {
                t.kind = TokenKind::Int;
                t.intValue = int(v);
                tokens_.push_back(std::move(t));
                return;
            }
        }
        t.kind = TokenKind::Float;
        t.floatValue = std::strtof(t.text.c_str(), nullptr);
        tokens_.push_back(std::move(t));
    }
    void hexNumber() {
        Token t;
        t.pos = here();
        advance();
        size_t begin = pos_;
        while (pos_ < src_.size() && std::isxdigit((unsigned char)src_[pos_])) advance();
        if (pos_ == begin) fail("expected hexadecimal digits after $", t.pos);
        t.kind = TokenKind::Int;
        t.text = src_.substr(begin, pos_ - begin);
        // The digits are parsed as unsigned 32-bit and reinterpreted, so "$FF0000" is 16711680 and
        // "$FFFFFFFF" wraps to -1.
        t.intValue = int(uint32_t(std::strtoul(t.text.c_str(), nullptr, 16)));
        tokens_.push_back(std::move(t));
    }
    bool identifier() {
        Token t;
        t.kind = TokenKind::Identifier;
        t.pos = here();
        size_t begin = pos_;
        while (pos_ < src_.size() && (std::isalnum((unsigned char)src_[pos_]) || src_[pos_] == '_')) advance();
        t.text = src_.substr(begin, pos_ - begin);
        if (t.text == "__END__") return true;
        tokens_.push_back(std::move(t));
        return false;
    }
    void op() {
        for (const char* candidate : kOperators) {
            size_t n = std::char_traits<char>::length(candidate);
            if (src_.compare(pos_, n, candidate) == 0) {
                Token t;
                t.kind = TokenKind::Operator;
                t.text = candidate;
                t.pos = here();
                for (size_t i = 0; i < n; ++i) advance();
                tokens_.push_back(std::move(t));
                return;
            }
        }
        fail(std::string("unexpected character \"") + src_[pos_] + "\"", here());
    }

    // Held by reference, so the source must outlive the Lexer; Tokenize uses each Lexer for a
    // single call.
    const std::string& src_;
    const std::string* file_;
    size_t pos_ = 0;
    int line_ = 1;
    size_t lineStart_ = 0;
    std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> Tokenize(const std::string& source, const std::string* fileName) {
    return Lexer(source, fileName).run();
}

}  // namespace vcore
