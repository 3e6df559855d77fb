/*
 * Builds, cuts, compares and queries paths stored as chains of links that run from the last
 * element back to the root. A path holds just its tail link, so appending puts a new link after
 * tail and cutting moves tail back, and other paths on the same links do not notice. The length,
 * symbol count and nearest symbol link cached in each link let the walks stop at a position or
 * skip runs of models. Setting outer types is different: it writes into the links, so it shows in
 * every path that shares them.
 */
#include "korvo.analysis/TopologicalPath.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "korvo.nodes/Expression.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

// Only the links are taken over: the new path starts with no edges, degree 0 and the valid flag
// set, whatever the path that lent the tail had.
TopologicalPath::PathPtr TopologicalPath::fromTail(std::shared_ptr<Link> tail) {
    auto result = std::make_shared<TopologicalPath>();
    result->tail = std::move(tail);
    return result;
}

// Lengths fall by one per link, so the walk stops exactly at length n: with 5 elements and n = 3
// it passes the links of length 5 and 4. An n beyond the end gives the tail itself, hence the
// whole path.
std::shared_ptr<TopologicalPath::Link> TopologicalPath::linkAt(std::size_t n) const {
    if (n == 0)
        return nullptr;
    // Walking by pointer to the shared pointers leaves the reference counts alone until the one
    // link is returned.
    const std::shared_ptr<Link>* link = &tail;
    while (*link && (*link)->length > n)
        link = &(*link)->previous;
    return *link;
}

std::size_t TopologicalPath::symbolsWithin(std::size_t n) const {
    const Link* link = tail.get();
    while (link && link->length > n)
        link = link->previous.get();
    return link ? link->symbols : 0;
}

// Filled from the back, since links lead only towards the root. The pointers reach into the links,
// so they hold only while some path keeps those links.
std::vector<const PathNode*> TopologicalPath::symbolElements() const {
    std::vector<const PathNode*> result(symbolCount());
    std::size_t k = result.size();
    for (const Link* link = tail ? tail->symbolLink : nullptr; link && k > 0;
         link = link->previous ? link->previous->symbolLink : nullptr)
        result[--k] = &link->element;
    return result;
}

TopologicalPath::PathPtr TopologicalPath::fromEmpty() {
    return std::make_shared<TopologicalPath>();
}

TopologicalPath::PathPtr TopologicalPath::fromNode(std::shared_ptr<Node> node) {
    auto result = std::make_shared<TopologicalPath>();
    result->appendNode(std::move(node));
    return result;
}

TopologicalPath::PathPtr TopologicalPath::fromNodes(const std::vector<std::shared_ptr<Node>>& nodes) {
    auto result = std::make_shared<TopologicalPath>();
    for (const auto& node : nodes)
        result->appendNode(node);
    return result;
}

// A null source counts as an empty path, so the result then holds the node's elements alone.
TopologicalPath::PathPtr TopologicalPath::fromAppend(const PathPtr& source, std::shared_ptr<Node> node) {
    auto result = fromTail(source ? source->tail : nullptr);
    result->appendNode(std::move(node));
    return result;
}

TopologicalPath::PathPtr TopologicalPath::copy(const TopologicalPath& source, std::size_t n) {
    return fromTail(n == 0 ? source.tail : source.linkAt(n));
}

TopologicalPath::PathPtr TopologicalPath::copyUntil(const TopologicalPath& source, std::size_t n) {
    return fromTail(source.linkAt(n));
}

// Compares one link by address. An empty prefix matches any path, and a longer prefix never does,
// because linkAt then gives this path's own, shorter tail.
bool TopologicalPath::startsWith(const TopologicalPath& prefix) const {
    return linkAt(prefix.length()) == prefix.tail;
}

TopologicalPath::Rebasing::Rebasing(const TopologicalPath& prefix, std::size_t from,
                                    std::shared_ptr<Internal::SharedBlockStore> store)
    : prefixTail(prefix.tail), from(from), store(std::move(store)) {
    // A rebasing copies a subtree's paths, some tens of links: room made at
    // once costs one allocation where growing costs several, and is let go
    // with the rebasing.
    made.reserve(kUsualLinks);
    pending.reserve(kUsualLinks / 4);
}

// With from = 2 and prefix X, the source A.B.C.D becomes X.C.D. If A.B.C.E shares the link of C,
// its turn finds the copy of C in made and copies only E. A source of at most `from` elements
// gives the bare prefix. The map is keyed by link address without holding the link, so the sources
// must outlive the rebasing.
TopologicalPath::PathPtr TopologicalPath::Rebasing::operator()(const TopologicalPath& source) {
    // The source's own links back to the first one made before, or to the
    // end of the replaced elements; then copies of them, oldest first.
    // A link that the one after it alone holds is reached only through
    // that one, whose copy is thus met first: such links are neither
    // looked for nor kept. The source's last link is, as its path holds it.
    pending.clear();
    if (!store)
        store = std::make_shared<Internal::SharedBlockStore>();
    std::shared_ptr<Link> base = prefixTail;
    bool shared = true;
    for (const Link* link = source.tail.get(); link && link->length > from; link = link->previous.get()) {
        if (shared) {
            if (const auto* found = made.lookup(link)) {
                // The copy found already leads back to the prefix, so nothing older needs a visit.
                base = *found;
                break;
            }
        }
        pending.push_back({link, shared});
        // This flag describes the next link to be visited, not the current one: a second holder
        // means that another path may reach it directly.
        shared = link->previous.use_count() > 1;
    }
    const Internal::SharedBlockStore::Allocator<Link> links(store);
    // The list was gathered last to first; it is replayed in reverse because a link needs its
    // predecessor when it is built.
    for (auto step = pending.rbegin(); step != pending.rend(); ++step) {
        base = std::allocate_shared<Link>(links, step->link->element, std::move(base), step->link->holdsSymbol());
        // Not found above, so absent.
        if (step->shared)
            made.insertAbsent(step->link, base);
    }
    auto result = std::allocate_shared<TopologicalPath>(Internal::SharedBlockStore::Allocator<TopologicalPath>(store));
    result->tail = std::move(base);
    return result;
}

// A null node is treated as a symbol. Only this path's tail moves, so paths that share the earlier
// links keep their own ends.
void TopologicalPath::appendNode(std::shared_ptr<Node> node, const std::shared_ptr<Internal::SharedBlockStore>* store) {
    // The elements of one node are all symbols or, for a model, none is.
    struct Target {
        std::shared_ptr<Link>& tail;
        bool symbols;
        const std::shared_ptr<Internal::SharedBlockStore>* store;
    } target{tail, !(node && node->isModelDeclaration()), store};
    // The callback captures nothing, so its state travels through the untyped pointer. Target
    // holds tail by reference: each element handed over is linked after the one before it.
    PathNode::createInto(
        node,
        [](void* into, PathNode&& element) {
            auto& [tail, symbols, store] = *static_cast<Target*>(into);
            if (store)
                tail = std::allocate_shared<Link>(Internal::SharedBlockStore::Allocator<Link>(*store),
                                                  std::move(element), std::move(tail), symbols);
            else
                tail = std::make_shared<Link>(std::move(element), std::move(tail), symbols);
        },
        &target);
}

void TopologicalPath::pop() {
    if (!tail)
        return;
    // A copy of the node, not a reference, because the link it is read from may be freed in the
    // loop.
    const auto last = tail->element.getNode();
    while (tail && tail->element.getNode() == last) {
        // The predecessor is copied, not moved out of the link: other paths may hold this link and
        // still need its way back to the root.
        auto previous = tail->previous;
        tail = std::move(previous);
    }
}

void TopologicalPath::truncate(std::size_t n) {
    while (tail && tail->length > n) {
        auto previous = tail->previous;
        tail = std::move(previous);
    }
}

// The result also holds the tail, so its element pointers stay good after this path is changed or
// freed.
TopologicalPath::Elements TopologicalPath::getPath() const {
    std::vector<const PathNode*> items(length());
    std::size_t k = items.size();
    for (const Link* link = tail.get(); link; link = link->previous.get())
        items[--k] = &link->element;
    return Elements(std::move(items), tail);
}

std::size_t TopologicalPath::length() const {
    return tail ? tail->length : 0;
}

std::size_t TopologicalPath::symbolCount() const {
    return tail ? tail->symbols : 0;
}

// Needs a path with elements, as do last and at; callers test tail first.
const PathNode& TopologicalPath::first() const {
    return tail->head->element;
}

const PathNode& TopologicalPath::last() const {
    return tail->element;
}

// Position n is the link of length n + 1: in a path of 5, at(3) passes the last link and stops at
// length 4. An n past the end gives the last element.
const PathNode& TopologicalPath::at(std::size_t n) const {
    const Link* link = tail.get();
    while (link->length > n + 1)
        link = link->previous.get();
    return link->element;
}

void TopologicalPath::addEdge(const PathPtr& other) {
    if (!other)
        return;
    const TopologicalPath* address = other.get();
    // The value edges.size() stands for "not found" until a position replaces it.
    std::size_t known = edges.size();
    if (edgeIndex) {
        if (auto it = edgeIndex->find(address); it != edgeIndex->end())
            known = it->second;
    } else {
        // Scanned from the back so that the latest edge for a reused address is found, the same
        // one the index would name.
        for (std::size_t k = edges.size(); k-- > 0;)
            if (edges[k].address == address) {
                known = k;
                break;
            }
    }
    // An expired edge whose address was reused is not the same path.
    if (known != edges.size() && edges[known].path.lock() == other)
        return;
    if (edgeIndex) {
        (*edgeIndex)[address] = edges.size();
    } else if (edges.size() == kScannedEdges) {
        // Made when the 17th edge is added. Positions are entered in rising order, so the latest
        // one wins for an address that occurs twice.
        edgeIndex = std::make_unique<EdgeIndex>();
        for (std::size_t k = 0; k < edges.size(); ++k)
            (*edgeIndex)[edges[k].address] = k;
        (*edgeIndex)[address] = edges.size();
    }
    edges.push_back({address, other});
}

// Edges whose path has been freed are skipped here but stay in the list, so the result can be
// shorter than the list. The returned pointers keep their paths alive.
TopologicalPath::Edges TopologicalPath::getEdges() const {
    Edges result;
    result.reserve(edges.size());
    for (const auto& edge : edges)
        if (auto path = edge.path.lock())
            result.push_back(std::move(path));
    return result;
}

std::shared_ptr<Expression> TopologicalPath::getValue() const {
    return tail ? last().getValue() : nullptr;
}

std::shared_ptr<Type> TopologicalPath::getType() const {
    return tail ? last().getType() : nullptr;
}

std::string TopologicalPath::getRoot() const {
    return tail ? first().toString() : std::string();
}

// True when the last element comes from an assignment that also states a type, that is, a
// declaration.
bool TopologicalPath::isDefault() const {
    if (!tail)
        return false;
    const auto& node = last().getNode();
    return node && node->isVarAssignment() && static_cast<const VarAssignment&>(*node).hasType();
}

// A value rules emptiness out first; without one, the type must be a model that is itself empty. A
// path without a type is not empty.
bool TopologicalPath::isEmpty() const {
    if (getValue())
        return false;
    auto type = getType();
    return type && type->isModelDeclaration() && static_cast<const ModelDeclaration&>(*type).isEmpty();
}

// Looks only for an earlier element with the last element's node; a repeat among the earlier
// elements alone is not reported.
bool TopologicalPath::detectLoop() const {
    if (length() < 2)
        return false;
    const auto& lastNode = last().getNode();
    for (const Link* link = tail->previous.get(); link; link = link->previous.get())
        if (link->element.getNode() == lastNode)
            return true;
    return false;
}

TopologicalPath::PathPtr TopologicalPath::calculateThisPath() const {
    const std::size_t n = thisPathLength();
    return n == 0 ? fromEmpty() : fromTail(linkAt(n));
}

// For model M, symbol a, model T, symbol b, the walk sees b, then T above it, and answers 2: M.a.
// With a base model between T and b the answer is still 2, as symbolLink skips the whole run of
// models. For M.b it is 1, and for models alone the full length.
std::size_t TopologicalPath::thisPathLength() const {
    const std::size_t n = length();
    if (n == 0)
        return 0;
    // A lone variable has no owner, so nothing is kept; any other lone element is its own owner.
    if (n == 1) {
        const auto& node = first().getNode();
        return node && node->isVarAssignment() ? 0 : 1;
    }
    // Find, from the end, the first model element that lies above a symbol;
    // a link's position in the path is its length less one.
    bool symbolSeen = false;
    std::size_t owner = 0;
    const Link* link = tail.get();
    for (; link->length >= 2; link = link->previous.get()) {
        if (link->holdsSymbol()) {
            symbolSeen = true;
        } else if (symbolSeen) {
            owner = link->length - 1;
            break;
        }
    }
    if (owner == 0)
        return symbolSeen ? 1 : n;
    // The object is the symbol that holds that model; the root itself is never examined.
    const Link* holder = link->previous->symbolLink;
    // Without a holding symbol beyond the root, the prefix ends at the model found: owner is its
    // position, so owner + 1 elements include it.
    return holder && holder->length >= 2 ? holder->length : owner + 1;
}

namespace {

template <typename Paths>
TopologicalPath::PathPtr commonPrefixOf(const Paths& paths) {
    if (paths.empty())
        return TopologicalPath::fromEmpty();
    const auto& first = *paths.begin();
    std::vector<TopologicalPath::Elements> elements;
    elements.reserve(paths.size());
    for (const auto& p : paths)
        elements.push_back(p->getPath());
    const auto& firstElements = elements.front();
    std::size_t m = firstElements.size();
    for (const auto& e : elements)
        m = std::min(m, e.size());
    for (std::size_t i = 0; i < m; ++i)
        for (const auto& e : elements)
            if (e[i] != firstElements[i])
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
    // Equal lengths let both walks step together, so they meet at a shared link or both end at
    // null.
    if (a.length() != b.length())
        return false;
    // Shared links hold the same elements from there to the root.
    for (const Link *x = a.tail.get(), *y = b.tail.get(); x != y; x = x->previous.get(), y = y->previous.get())
        if (x->element != y->element)
            return false;
    return true;
}

// Equal symbol counts turn the prefix test of the member overload into full equality. Models
// between the symbols do not count, but the roots must be the same node.
bool TopologicalPath::compareSymbols(const TopologicalPath& a, const TopologicalPath& b) {
    if (a.symbolCount() != b.symbolCount())
        return false;
    if (!a.tail || !b.tail)
        return !a.tail && !b.tail;
    return a.compareSymbols(b);
}

// So a.b matches a.b.c, but not the other way round. An empty path matches only another empty one,
// not every path.
bool TopologicalPath::compareSymbols(const TopologicalPath& other) const {
    if (!tail || !other.tail)
        return !tail && !other.tail;
    if (first().getNode() != other.first().getNode() || other.symbolCount() < symbolCount())
        return false;
    const auto mine = symbolElements();
    const auto theirs = other.symbolElements();
    for (std::size_t k = 0; k < mine.size(); ++k)
        if (*mine[k] != *theirs[k])
            return false;
    return true;
}

std::string TopologicalPath::symbolAt(std::size_t n) const {
    const auto symbols = symbolElements();
    return n < symbols.size() ? symbols[n]->toString() : std::string();
}

std::string TopologicalPath::toString() const {
    std::string text;
    const auto elements = getPath();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0)
            text += ".";
        text += elements[i].toString();
    }
    return text;
}

// A root model is named first and later models are left out: model M, symbol a, model T, symbol b
// gives "M.a.b".
std::string TopologicalPath::toSymbolString() const {
    std::string text;
    const auto elements = getPath();
    if (!elements.empty() && elements.front().isModel())
        text = elements.front().toString();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!elements[i].isSymbol())
            continue;
        if (i > 0)
            text += ".";
        text += elements[i].toString();
    }
    return text;
}

void TopologicalPath::setOuterTypes(const std::vector<std::shared_ptr<Type>>& types) {
    // On a mismatch no type is set at all, rather than some being matched to the wrong symbols.
    if (types.size() != symbolCount()) {
        SPDLOG_ERROR("Mismatching length in TopologicalPath::setOuterTypes ({} != {}) for {}", types.size(), symbolCount(),
                     toString());
        return;
    }
    setTrailingOuterTypes(types);
}

// Pairs from the end: with symbols a, b, c and two types, c takes the second, b the first, and a
// keeps its own. Surplus leading types are ignored.
void TopologicalPath::setTrailingOuterTypes(const std::vector<std::shared_ptr<Type>>& types) {
    std::size_t k = types.size();
    for (Link* link = tail ? tail->symbolLink : nullptr; link && k > 0;
         link = link->previous ? link->previous->symbolLink : nullptr)
        link->element.setOuterType(types[--k]);
}

}  // namespace Korvo
