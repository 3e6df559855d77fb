#pragma once
// Kind, line and column of a token without its text: what a node keeps of a
// token whose text it can find again, from the kind or from an operand.

#include "korvo.nodes/Token.h"

#include <cstdint>

namespace Korvo {

struct TokenPosition {
    TokenType type = TokenType::Unset;
    std::uint32_t line = 0;
    std::uint32_t column = 0;

    static TokenPosition of(const Token& token) { return {token.type, token.line, token.column}; }

    bool isAt(const Token& token) const {
        return type == token.type && line == token.line && column == token.column;
    }

    bool operator==(const TokenPosition& other) const {
        return type == other.type && line == other.line && column == other.column;
    }

    Token withLexeme(std::string lexeme) const { return Token(type, std::move(lexeme), line, column); }
};

}  // namespace Korvo
