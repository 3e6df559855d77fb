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

    // A scanner that gives the same tokens a few at a time, so that a reader
    // keeps only a short stretch of them; the input must outlive it.
    Lexer(const char* data, size_t size, std::string sourceId, ErrorReporter& reporter);
    // Writes up to `count` further tokens to `out` and returns how many; the
    // end-of-input token comes last, once.
    size_t scanInto(SourceToken* out, size_t count);
    // True once the end-of-input token has been given.
    bool finished() const { return done; }

    // Where the scan stands; the scanning functions read and move it.
    struct State {
        ErrorReporter& reporter;
        const char* data;
        size_t size;
        std::string sourceId;
        size_t start = 0;
        size_t current = 0;
        size_t line = 1;
        size_t lineStart = 0;  // offset of the first byte of the current line
        // Bytes before this offset have a line feed at or after them, which
        // ends every run of bytes the scanner skips.
        size_t beforeLastLineFeed = 0;
    };

private:
    State state;
    bool done = false;
};

}  // namespace Korvo
