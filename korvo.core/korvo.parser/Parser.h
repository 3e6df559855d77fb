#pragma once
// Recursive-descent parser of model text into a Document. Errors become
// numbered diagnostics; a document is always returned, never null.

#include "korvo.nodes/NodePtrs.h"
#include "korvo.nodes/Token.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Korvo {

class ErrorReporter;

class Parser {
public:
    // Lexes the `size` bytes at `data`, then parses the tokens.
    static DocPtr parseDocument(const char* data, size_t size, std::string sourceId, ErrorReporter& reporter);
    static DocPtr parseDocument(std::string source, std::string sourceId, ErrorReporter& reporter);
    // Parses an existing token vector; it must outlive the call.
    static DocPtr parseDocumentFromTokens(const std::vector<Token>& tokens, std::string sourceId,
                                          ErrorReporter& reporter);

    // Deepest nesting of brackets, prefix operators, postfix chains and
    // indented blocks the parser accepts; deeper text is a syntax error, so
    // no input can exhaust the stack of the parser or of later tree walks.
    // A chain of binary operators (a + b + c ...) does not nest: tree walks
    // follow its left operands in a loop, and its length has no limit.
    static constexpr size_t kMaxNestingDepth = 256;
};

}  // namespace Korvo
