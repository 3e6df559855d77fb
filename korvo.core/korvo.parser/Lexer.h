#pragma once
// Turns the bytes of one model source text into tokens; lexical errors go to
// the caller's reporter and lexing always runs to the end of the input.

#include "korvo.nodes/Token.h"
#include "korvo.parser/SourceToken.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Korvo {

class ErrorReporter;

class Lexer {
public:
    // The tokens of `size` bytes at `data`, always ending with exactly one
    // end-of-input token. Never throws for bad input.
    static std::vector<Token> tokenize(const char* data, size_t size, std::string sourceId,
                                       ErrorReporter& reporter);
    // The same tokens and errors, each token's text left in the input.
    static std::vector<SourceToken> scan(const char* data, size_t size, std::string sourceId,
                                         ErrorReporter& reporter);
};

}  // namespace Korvo
