#pragma once
// Assigning inside a member whose type is a const model is not allowed; the
// root and the assigned symbol itself are not examined. The valued paths are
// checked one by one, in their order, as the sort's walk finds them.

#include <cstddef>
#include <vector>

namespace Korvo {

class ErrorReporter;
class PathNode;
class TopologicalPath;

class ConstModelAssignments {
public:
    explicit ConstModelAssignments(ErrorReporter& reporter) : reporter(reporter) {}

    // Reports 20012 at the path's last element once for every such member
    // it passes. The path checked before stays alive until this check: its
    // elements are told by their addresses.
    void check(const TopologicalPath& path);

private:
    struct Counted {
        const PathNode* element;
        // Such symbols from the root's next element to this one.
        std::size_t count;
    };

    ErrorReporter& reporter;
    // The elements of the path checked before, by position, each with its
    // count. Paths are checked in the tree's order, so a path shares its
    // leading elements mostly with the one before it: its walk back stops
    // at the first element found at its own position here, as an element
    // that is shared is shared with all before it. An element is thus
    // examined about once, and told without hashing.
    std::vector<Counted> previous;
    std::vector<const PathNode*> pending;
};

}  // namespace Korvo
