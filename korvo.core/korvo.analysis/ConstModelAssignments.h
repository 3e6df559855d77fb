#pragma once
// Assigning inside a member whose type is a const model is not allowed; the
// root and the assigned symbol itself are not examined. The valued paths are
// checked one by one, in their order, as the sort's walk finds them.

#include <cstddef>
#include <vector>

#include "korvo.utils/InsertionOrderedMap.h"

namespace Korvo {

class ErrorReporter;
class PathNode;
class TopologicalPath;

class ConstModelAssignments {
public:
    explicit ConstModelAssignments(ErrorReporter& reporter) : reporter(reporter) {}

    // Reports 20012 at the path's last element once for every such member it passes.
    void check(const TopologicalPath& path);

private:
    ErrorReporter& reporter;
    // Paths share their leading elements: each element keeps the count of
    // such symbols from the root's next element to itself, so that it is
    // examined once.
    Internal::InsertionOrderedMap<const PathNode*, std::size_t> constSymbols;
    std::vector<const PathNode*> pending;
};

}  // namespace Korvo
