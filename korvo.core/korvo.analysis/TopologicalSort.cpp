/*
 * Computes the order in which a model's assignments are to run. A ValuedPathIndex walks the symbol
 * tree once, FindEdgesVisitor turns its valued paths into a DependencyGraph, and the graph's order
 * leaves out whatever a cycle blocks. Those leftovers are appended and reported, then the list is
 * framed by empty-type paths in front and annotation paths behind. Outer types are completed
 * before the model receives the list.
 */
#include "korvo.analysis/TopologicalSort.h"

#include <iterator>
#include <unordered_set>

#include "korvo.analysis/ConstModelAssignments.h"
#include "korvo.analysis/CycleNote.h"
#include "korvo.analysis/FindEdgesVisitor.h"
#include "korvo.analysis/SymbolTree.h"
#include "korvo.analysis/TopologicalPath.h"
#include "korvo.analysis/ValuedPathIndex.h"
#include "korvo.error/CycleFoundError.h"
#include "korvo.error/Error.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/ModelDeclaration.h"

namespace Korvo {

namespace {

using PathPtr = std::shared_ptr<TopologicalPath>;
using Paths = std::vector<PathPtr>;

// Appends the paths left on a cycle (or behind one), invalid, and reports them once.
void appendCycleRemainder(const ModelDeclaration& model, const DependencyGraph& graph, Paths& sorted,
                          ErrorReporter& reporter) {
    const Paths& valued = graph.valued();
    // The order lacks just the paths it could not place, so equal sizes mean there is no cycle and
    // nothing to report.
    if (sorted.size() >= valued.size())
        return;
    std::unordered_set<const TopologicalPath*> done;
    for (const auto& path : sorted)
        done.insert(path.get());
    std::string nodes;
    // Positions in the graph's valued paths, not in sorted, since the note is described from the
    // graph.
    std::vector<std::size_t> remainder;
    for (std::size_t index = 0; index < valued.size(); ++index) {
        const auto& path = valued[index];
        // The insertion fails for a path already sorted. With valued a, b, c and only a sorted, b
        // and c are appended in tree order, nodes reads "b, c" and remainder holds 1 and 2.
        if (!done.insert(path.get()).second)
            continue;
        if (!nodes.empty())
            nodes += ", ";
        nodes += path->toSymbolString();
        path->setValid(false);
        sorted.push_back(path);
        remainder.push_back(index);
    }
    const Token name = model.getNameToken();
    auto record = CycleFoundError::create(name.line, name.column, model.getSourceIdOrDefault(), model.getName(), nodes);
    // The note is optional; without one the error is reported as created.
    if (auto note = CycleNote::describe(graph, remainder))
        record = ErrorNote::attach(std::move(record), std::move(*note));
    reporter.reportError(std::move(record));
}

}  // namespace

namespace {

// The visitor must have been built over these same valued paths. Its graph is taken only after
// each path has added both kinds of edges.
DependencyGraph edgesOf(FindEdgesVisitor& visitor, const Paths& valued) {
    for (const auto& path : valued) {
        visitor.findEdgesType1(path);
        visitor.findEdgesType2(path);
    }
    return visitor.takeGraph();
}

}  // namespace

DependencyGraph TopologicalSort::findDependencies(const std::shared_ptr<SymbolTree>& tree, const Paths& valued) {
    FindEdgesVisitor visitor(tree, valued);
    return edgesOf(visitor, valued);
}

DependencyGraph TopologicalSort::findDependencies(const std::shared_ptr<SymbolTree>& tree,
                                                  const ValuedPathIndex& index) {
    FindEdgesVisitor visitor(tree, index);
    return edgesOf(visitor, index.paths());
}

void TopologicalSort::sortForModelDeclaration(const std::shared_ptr<ModelDeclaration>& model,
                                              const std::shared_ptr<SymbolTree>& tree,
                                              const std::shared_ptr<ErrorReporter>& reporter) {
    // With any of the three null, the model keeps the sort it had.
    if (!model || !tree || !reporter)
        return;
    // One walk of the tree finds the valued paths and where they stand, the
    // empty-type and annotation paths, and the outer types of the first,
    // and reports assignments into const models (20012).
    ConstModelAssignments constAssignments(*reporter);
    // Declared before the graph, which reads the index's paths, so that it is destroyed after it.
    const ValuedPathIndex index(*tree, ValuedPathIndex::ForSort{}, constAssignments);

    const Paths& empty = index.emptyTypes();
    const Paths& annotations = index.annotations();
    DependencyGraph graph = findDependencies(tree, index);
    Paths sorted = graph.order();
    appendCycleRemainder(*model, graph, sorted, *reporter);

    Paths result;
    result.reserve(empty.size() + sorted.size() + annotations.size());
    result.insert(result.end(), empty.begin(), empty.end());
    // Only sorted is moved from, as it is not read again; annotations are needed once more below.
    result.insert(result.end(), std::make_move_iterator(sorted.begin()), std::make_move_iterator(sorted.end()));
    result.insert(result.end(), annotations.begin(), annotations.end());

    // The paths whose outer types the walk does not give.
    Paths looked = index.unwalked();
    const Paths& emptyUnwalked = index.emptyTypesUnwalked();
    looked.insert(looked.begin(), emptyUnwalked.begin(), emptyUnwalked.end());
    looked.insert(looked.end(), annotations.begin(), annotations.end());
    // The paths are shared with result, so the types assigned here show up in the list the model
    // gets.
    tree->assignOuterTypes(looked);
    model->setTopologicalSort(std::move(result));
}

}  // namespace Korvo
