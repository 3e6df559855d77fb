#pragma once
// A token that keeps its text as a place in the source bytes: what the parser
// reads, making a `Korvo::Token` with its own text only for what a node keeps.

#include "korvo.nodes/Token.h"

#include <cstddef>
#include <cstdint>

namespace Korvo {

struct SourceToken {
    TokenType type;
    // Lines and columns of a text under 4 GiB always fit; beyond, they stop
    // at the largest value rather than wrap.
    std::uint32_t line;
    std::uint32_t column;
    size_t offset;  // of the first byte of the token's text
    size_t length;  // of the text, which the lexeme of the same token would hold

    static SourceToken make(TokenType type, size_t offset, size_t length, size_t line, size_t column) {
        return SourceToken{type, Token::narrow(line), Token::narrow(column), offset, length};
    }
};

}  // namespace Korvo
