#pragma once
// The second step of a bundle parse: every document record of the context that
// has no syntax tree yet is parsed, given its namespace, and its imports
// gathered. A record is parsed once: a tree that an analysis has bound, or
// that a plugin made, is never replaced.

#include <memory>
#include <vector>

#include "korvo.nodes/DocumentContext.h"
#include "korvo.nodes/NodePtrs.h"

namespace Korvo {

class ErrorReporter;

namespace Bundle {

class DocumentParser {
public:
    // Syntax errors go to reporter under each record's path. Returns the
    // imports of the documents parsed, each once, in the order they were written.
    static std::vector<ImportPtr> parseAll(const std::vector<std::shared_ptr<DocumentContext>>& records,
                                           ErrorReporter& reporter);
};

}  // namespace Bundle
}  // namespace Korvo
