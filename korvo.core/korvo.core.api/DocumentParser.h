#pragma once
// The second step of a bundle parse: every document record of the context is
// parsed (again), given its namespace, and its imports gathered.

#include <memory>
#include <vector>

#include "korvo.nodes/DocumentContext.h"
#include "korvo.nodes/NodePtrs.h"

namespace Korvo {

class ErrorReporter;

namespace Core::Api {

class DocumentParser {
public:
    // Syntax errors go to reporter under each record's path. Returns the
    // imports of all documents, each once, in the order they were written.
    static std::vector<ImportPtr> parseAll(const std::vector<std::shared_ptr<DocumentContext>>& records,
                                           ErrorReporter& reporter);
};

}  // namespace Core::Api
}  // namespace Korvo
