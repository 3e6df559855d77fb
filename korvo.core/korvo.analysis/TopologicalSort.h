#pragma once
// Orders the valued paths of a model's symbol tree so that every assignment
// comes after what it depends on, and stores the order on the model.

#include <memory>
#include <vector>

#include "korvo.analysis/DependencyGraph.h"

namespace Korvo {

class ModelDeclaration;
class SymbolTree;
class ErrorReporter;
class TopologicalPath;
class ValuedPathIndex;

class TopologicalSort {
public:
    // The ordering constraints between the valued paths of the tree, given
    // in the tree's order; order() of the result is their dependency order.
    static DependencyGraph findDependencies(const std::shared_ptr<SymbolTree>& tree,
                                            const std::vector<std::shared_ptr<TopologicalPath>>& valued);
    // The same for the valued paths of the index, which is the tree's; the
    // graph reads them where the index keeps them, so the index outlives it.
    static DependencyGraph findDependencies(const std::shared_ptr<SymbolTree>& tree, const ValuedPathIndex& index);

    // Stores empty-type paths, the valued paths in dependency order (paths on
    // a cycle last, invalid) and the annotation paths on the model. Reports
    // 20012 for assignments into const models and 20008 for a cycle.
    static void sortForModelDeclaration(const std::shared_ptr<ModelDeclaration>& model,
                                        const std::shared_ptr<SymbolTree>& tree,
                                        const std::shared_ptr<ErrorReporter>& reporter);
};

}  // namespace Korvo
