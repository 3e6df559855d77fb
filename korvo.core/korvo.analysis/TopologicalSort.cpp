#include "korvo.analysis/TopologicalSort.h"

#include <unordered_set>

#include "korvo.analysis/FindEdgesVisitor.h"
#include "korvo.analysis/SymbolTree.h"
#include "korvo.analysis/TopologicalPath.h"
#include "korvo.error/CycleFoundError.h"
#include "korvo.error/Error.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/Type.h"

namespace Korvo {

namespace {

using PathPtr = std::shared_ptr<TopologicalPath>;
using Paths = std::vector<PathPtr>;

// Assigning inside a member whose type is a const model is not allowed; the
// root and the assigned symbol itself are not examined.
void reportConstModelAssignments(const Paths& valued, ErrorReporter& reporter) {
    for (const auto& path : valued) {
        const auto& elements = path->getPath();
        if (elements.size() < 3)
            continue;
        const auto& last = elements.back();
        for (std::size_t i = 1; i + 1 < elements.size(); ++i) {
            if (!elements[i].isSymbol())
                continue;
            auto type = elements[i].getType();
            if (!type || !type->isModelDeclaration() || !type->asModelDeclaration()->isConst())
                continue;
            const Token token = last.getNameToken();
            reporter.reportError(
                Error::create(SemanticError::ConstModelAssignment, token.line, token.column, last.getSourceId()));
        }
    }
}

void findEdges(const std::shared_ptr<SymbolTree>& tree, const Paths& valued) {
    FindEdgesVisitor visitor(tree, valued);
    for (const auto& path : valued) {
        visitor.findEdgesType1(path);
        visitor.findEdgesType2(path);
    }
    for (const auto& path : valued)
        for (const auto& dependent : path->getEdges())
            dependent->updateDegree(1);
}

// Kahn's ordering with a stack; paths released by one path are pushed in the
// order their edges were added.
Paths orderByDependencies(const Paths& valued) {
    Paths sorted;
    sorted.reserve(valued.size());
    Paths ready;
    for (const auto& path : valued)
        if (path->getDegree() == 0)
            ready.push_back(path);
    while (!ready.empty()) {
        auto path = ready.back();
        ready.pop_back();
        for (const auto& dependent : path->getEdges()) {
            if (dependent->getDegree() == 0)
                continue;
            dependent->updateDegree(-1);
            if (dependent->getDegree() == 0)
                ready.push_back(dependent);
        }
        sorted.push_back(path);
    }
    return sorted;
}

// Appends the paths left on a cycle (or behind one), invalid, and reports them once.
void appendCycleRemainder(const ModelDeclaration& model, const Paths& valued, Paths& sorted,
                          ErrorReporter& reporter) {
    if (sorted.size() >= valued.size())
        return;
    std::unordered_set<const TopologicalPath*> done;
    for (const auto& path : sorted)
        done.insert(path.get());
    std::string nodes;
    for (const auto& path : valued) {
        if (!done.insert(path.get()).second)
            continue;
        if (!nodes.empty())
            nodes += ", ";
        nodes += path->toSymbolString();
        path->setValid(false);
        sorted.push_back(path);
    }
    const Token name = model.getNameToken();
    reporter.reportError(
        CycleFoundError::create(name.line, name.column, model.getSourceIdOrDefault(), model.getName(), nodes));
}

}  // namespace

void TopologicalSort::sortForModelDeclaration(const std::shared_ptr<ModelDeclaration>& model,
                                              const std::shared_ptr<SymbolTree>& tree,
                                              const std::shared_ptr<ErrorReporter>& reporter) {
    if (!model || !tree || !reporter)
        return;
    const Paths valued = tree->lookupMaximalValuedPaths();
    reportConstModelAssignments(valued, *reporter);

    Paths result = tree->lookupEmptyTypes();

    findEdges(tree, valued);
    Paths sorted = orderByDependencies(valued);
    appendCycleRemainder(*model, valued, sorted, *reporter);
    result.insert(result.end(), sorted.begin(), sorted.end());

    const Paths annotations = tree->lookupAnnotations();
    result.insert(result.end(), annotations.begin(), annotations.end());

    for (const auto& path : result)
        path->setOuterTypes(tree->lookupTypesFromPath(path));
    model->setTopologicalSort(result);
}

}  // namespace Korvo
