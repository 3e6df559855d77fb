#pragma once
// A token that keeps its text as a place in the source bytes: what the parser
// reads, making a `Korvo::Token` with its own text only for what a node keeps.

#include "korvo.nodes/Token.h"

#include <cstddef>

namespace Korvo {

struct SourceToken {
    TokenType type;
    size_t offset;  // of the first byte of the token's text
    size_t length;  // of the text, which the lexeme of the same token would hold
    size_t line;
    size_t column;
};

}  // namespace Korvo
