#include "korvo.analysis/TopologicalPath.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "korvo.nodes/Expression.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

namespace {

// Positions of the symbol elements, in path order.
std::vector<std::size_t> symbolPositions(const std::vector<PathNode>& elements) {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].isSymbol())
            positions.push_back(i);
    return positions;
}

}  // namespace

std::size_t TopologicalPath::countSymbols(const std::vector<PathNode>& elements) {
    return static_cast<std::size_t>(
        std::count_if(elements.begin(), elements.end(), [](const PathNode& e) { return e.isSymbol(); }));
}

TopologicalPath::PathPtr TopologicalPath::fromElements(const std::vector<PathNode>& elements, std::size_t n) {
    auto result = std::make_shared<TopologicalPath>();
    n = std::min(n, elements.size());
    result->path.assign(elements.begin(), elements.begin() + static_cast<std::ptrdiff_t>(n));
    result->symbols = countSymbols(result->path);
    return result;
}

TopologicalPath::PathPtr TopologicalPath::fromEmpty() {
    return std::make_shared<TopologicalPath>();
}

TopologicalPath::PathPtr TopologicalPath::fromNode(std::shared_ptr<Node> node) {
    auto result = std::make_shared<TopologicalPath>();
    result->symbols = PathNode::createInto(std::move(node), result->path);
    return result;
}

TopologicalPath::PathPtr TopologicalPath::fromNodes(const std::vector<std::shared_ptr<Node>>& nodes) {
    auto result = std::make_shared<TopologicalPath>();
    for (const auto& node : nodes)
        result->symbols += PathNode::createInto(node, result->path);
    return result;
}

TopologicalPath::PathPtr TopologicalPath::fromAppend(const PathPtr& source, std::shared_ptr<Node> node) {
    auto result = std::make_shared<TopologicalPath>();
    if (source) {
        result->path = source->path;
        result->symbols = source->symbols;
    }
    result->symbols += PathNode::createInto(std::move(node), result->path);
    return result;
}

TopologicalPath::PathPtr TopologicalPath::copy(const TopologicalPath& source, std::size_t n) {
    if (n == 0) {
        auto result = std::make_shared<TopologicalPath>();
        result->path = source.path;
        result->symbols = source.symbols;
        return result;
    }
    return fromElements(source.path, n);
}

TopologicalPath::PathPtr TopologicalPath::copyUntil(const TopologicalPath& source, std::size_t n) {
    return fromElements(source.path, n);
}

void TopologicalPath::appendNode(std::shared_ptr<Node> node) {
    symbols += PathNode::createInto(std::move(node), path);
}

void TopologicalPath::pop() {
    if (path.empty())
        return;
    const auto last = path.back().getNode();
    while (!path.empty() && path.back().getNode() == last) {
        if (path.back().isSymbol())
            --symbols;
        path.pop_back();
    }
}

void TopologicalPath::truncate(std::size_t n) {
    while (path.size() > n) {
        if (path.back().isSymbol())
            --symbols;
        path.pop_back();
    }
}

void TopologicalPath::addEdge(const PathPtr& other) {
    if (!other)
        return;
    auto [it, inserted] = edgeIndex.emplace(other.get(), edges.size());
    // An expired edge whose address was reused is not the same path.
    if (!inserted && edges[it->second].lock() == other)
        return;
    it->second = edges.size();
    edges.push_back(other);
}

TopologicalPath::Edges TopologicalPath::getEdges() const {
    Edges result;
    result.reserve(edges.size());
    for (const auto& edge : edges)
        if (auto path = edge.lock())
            result.push_back(std::move(path));
    return result;
}

std::shared_ptr<Expression> TopologicalPath::getValue() const {
    return path.empty() ? nullptr : path.back().getValue();
}

std::shared_ptr<Type> TopologicalPath::getType() const {
    return path.empty() ? nullptr : path.back().getType();
}

std::string TopologicalPath::getRoot() const {
    return path.empty() ? std::string() : path.front().toString();
}

bool TopologicalPath::isDefault() const {
    if (path.empty())
        return false;
    const auto& node = path.back().getNode();
    return node && node->isVarAssignment() && static_cast<const VarAssignment&>(*node).hasType();
}

bool TopologicalPath::isEmpty() const {
    if (getValue())
        return false;
    auto type = getType();
    auto model = type ? type->asModelDeclaration() : nullptr;
    return model && model->isEmpty();
}

bool TopologicalPath::detectLoop() const {
    if (path.size() < 2)
        return false;
    const auto& last = path.back().getNode();
    return std::any_of(path.begin(), path.end() - 1, [&](const PathNode& e) { return e.getNode() == last; });
}

TopologicalPath::PathPtr TopologicalPath::calculateThisPath() const {
    const std::size_t n = thisPathLength();
    return n == 0 ? fromEmpty() : fromElements(path, n);
}

std::size_t TopologicalPath::thisPathLength() const {
    const std::size_t n = path.size();
    if (n == 0)
        return 0;
    if (n == 1) {
        const auto& node = path.front().getNode();
        return node && node->isVarAssignment() ? 0 : 1;
    }
    // Find, from the end, the first model element that lies above a symbol.
    bool symbolSeen = false;
    std::size_t owner = 0;
    for (std::size_t i = n - 1; i >= 1 && owner == 0; --i) {
        if (path[i].isSymbol())
            symbolSeen = true;
        else if (symbolSeen)
            owner = i;
    }
    if (owner == 0)
        return symbolSeen ? 1 : n;
    // The object is the symbol that holds that model; the root itself is never examined.
    for (std::size_t j = owner - 1; j >= 1; --j)
        if (path[j].isSymbol())
            return j + 1;
    return owner + 1;
}

namespace {

template <typename Paths>
TopologicalPath::PathPtr commonPrefixOf(const Paths& paths) {
    if (paths.empty())
        return TopologicalPath::fromEmpty();
    const auto& first = *paths.begin();
    std::size_t m = first->getPath().size();
    for (const auto& p : paths)
        m = std::min(m, p->getPath().size());
    for (std::size_t i = 0; i < m; ++i)
        for (const auto& p : paths)
            if (p->getPath()[i] != first->getPath()[i])
                return TopologicalPath::copyUntil(*first, i);
    return TopologicalPath::copyUntil(*first, m);
}

}  // namespace

TopologicalPath::PathPtr TopologicalPath::commonPrefix(std::unordered_set<PathPtr>& paths) {
    return commonPrefixOf(paths);
}

TopologicalPath::PathPtr TopologicalPath::commonPrefix(const std::vector<PathPtr>& paths) {
    return commonPrefixOf(paths);
}

bool TopologicalPath::compare(const TopologicalPath& a, const TopologicalPath& b) {
    return a.path == b.path;
}

bool TopologicalPath::compareSymbols(const TopologicalPath& a, const TopologicalPath& b) {
    if (a.symbols != b.symbols)
        return false;
    if (a.path.empty() || b.path.empty())
        return a.path.empty() && b.path.empty();
    if (a.path.front().getNode() != b.path.front().getNode())
        return false;
    const auto sa = symbolPositions(a.path);
    const auto sb = symbolPositions(b.path);
    for (std::size_t k = 0; k < sa.size(); ++k)
        if (a.path[sa[k]] != b.path[sb[k]])
            return false;
    return true;
}

bool TopologicalPath::compareSymbols(const TopologicalPath& other) const {
    if (path.empty() || other.path.empty())
        return path.empty() && other.path.empty();
    if (path.front().getNode() != other.path.front().getNode() || other.symbols < symbols)
        return false;
    const auto mine = symbolPositions(path);
    const auto theirs = symbolPositions(other.path);
    for (std::size_t k = 0; k < mine.size(); ++k)
        if (path[mine[k]] != other.path[theirs[k]])
            return false;
    return true;
}

std::string TopologicalPath::symbolAt(std::size_t n) const {
    std::size_t k = 0;
    for (const auto& element : path)
        if (element.isSymbol() && k++ == n)
            return element.toString();
    return std::string();
}

std::string TopologicalPath::toString() const {
    std::string text;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i > 0)
            text += ".";
        text += path[i].toString();
    }
    return text;
}

std::string TopologicalPath::toSymbolString() const {
    std::string text;
    if (!path.empty() && path.front().isModel())
        text = path.front().toString();
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (!path[i].isSymbol())
            continue;
        if (i > 0)
            text += ".";
        text += path[i].toString();
    }
    return text;
}

void TopologicalPath::setOuterTypes(const std::vector<std::shared_ptr<Type>>& types) {
    if (types.size() != symbols) {
        SPDLOG_ERROR("Mismatching length in TopologicalPath::setOuterTypes ({} != {}) for {}", types.size(), symbols,
                     toString());
        return;
    }
    std::size_t k = 0;
    for (auto& element : path)
        if (element.isSymbol())
            element.setOuterType(types[k++]);
}

}  // namespace Korvo
