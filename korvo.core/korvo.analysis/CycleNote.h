#pragma once
// The note of a cycle among a model's assignments: the members on one
// cycle, each with its line, in the order each needs the next. The record
// stands at the model's name; the note at the first member of the cycle.

#include <cstddef>
#include <optional>
#include <vector>

#include "korvo.error/ErrorNote.h"

namespace Korvo {

class DependencyGraph;

class CycleNote {
public:
    // `remainder` holds the indexes (in the graph's valued order, ascending)
    // of the paths that the ordering left: those on a cycle and those behind
    // one. None when no cycle is found among them.
    static std::optional<ErrorNote> describe(const DependencyGraph& graph, const std::vector<std::size_t>& remainder);
};

}  // namespace Korvo
