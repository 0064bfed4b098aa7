// Splits script text into tokens: comments, line continuation and __END__ are dealt with
// here, so the parser only sees identifiers, literals, operators and statement-ending newlines.
#pragma once

#include <string>
#include <vector>

#include "core/avs/Clip.h"

namespace vcore {

enum class TokenKind { Identifier, Int, Float, String, Operator, Newline, End };

struct SourcePosition {
    const std::string* file = nullptr;  // owned by the parsed script
    int line = 1;
    int column = 1;
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;   // identifier, string contents or operator
    int intValue = 0;
    float floatValue = 0;
    SourcePosition pos;
};

// Throws vcore::Error naming the file, line and column on a malformed token.
std::vector<Token> Tokenize(const std::string& source, const std::string* fileName);

// An error whose message already names the file, line and column where it happened. Callers
// further out only add the lines of the calls that led there.
class ScriptError : public Error {
public:
    using Error::Error;
};

// "<message>\n(<file>, line L, column C)"
std::string LocatedMessage(const std::string& message, const SourcePosition& pos);

}  // namespace vcore
